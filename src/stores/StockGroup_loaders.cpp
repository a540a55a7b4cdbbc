// The two group files read at login: the industry, concept and
// conglomerate groups, and the index groups with their members.
#include "core/Helpers.h"
#include "platform/Files.h"
#include "stores/Idea.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockGroup_entry.h"
#include "stores/StoreLog.h"

namespace {

const char* const CONCEPT = "概念股";
const char* const CONGLOMERATE = "集團";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string file_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return platform::resolve_existing(path);
    return stores::base_path(path);
}

struct GroupLine {
    std::string code;  // four characters
    std::string name;  // as in the file
    std::string members;
    bool category() const { return code.compare(2, 2, "00") == 0; }
};

// Lines "#cccc;name;members" of a group file; other lines are skipped.
std::vector<GroupLine> read_group_lines(const std::string& path) {
    std::vector<GroupLine> out;
    SplitListPtr lines = split_to_list(read_file_text(file_path(path)), "\r\n");
    if (!lines) return out;
    for (const std::string& line : *lines) {
        SplitListPtr fields = split_to_list(line, ";");
        if (!fields || fields->size() < 3) continue;
        const std::string& head = (*fields)[0];
        if (head.size() != 5 || head[0] != '#') continue;
        out.push_back({head.substr(1), (*fields)[1], (*fields)[2]});
    }
    return out;
}

}  // namespace

void StockGroup::load_groups(const std::string& path) {
    std::string indy_list = get_group_data("#INDY#");
    std::string concept_category;
    bool concept_mark = false;
    int categories = 0, concepts = 0, conglomerates = 0, industries = 0;

    auto append_to_group = [this](const std::string& key, const std::string& text) {
        auto& slot = groups[key];
        if (!slot) slot = std::make_unique<Entry>();  // created on the spot, key and name empty
        slot->group.data += text;
        slot->index.reset();
    };

    for (const GroupLine& line : read_group_lines(path)) {
        const std::string nn = line.code.substr(0, 2);
        const std::string name = trim_blanks(line.name);
        const std::string indy_key = "Indy" + nn;

        if (line.category()) {
            auto e = std::make_unique<Entry>();
            e->group = {indy_key, name, ""};
            groups[indy_key] = std::move(e);
            ++categories;
            if (split_kinds) {
                if (!contains(name, CONCEPT) && !contains(name, CONGLOMERATE)) {
                    if (!contains(indy_list, indy_key)) indy_list += indy_key + ",";
                } else if (contains(name, CONCEPT)) {
                    concept_category = nn;
                }
            } else if (!contains(indy_list, indy_key)) {
                indy_list += indy_key + ",";
            }
            concept_mark = contains(name, CONCEPT);
            continue;
        }

        std::string kind;
        if (split_kinds) {
            concept_mark = false;
            if (contains(name, CONCEPT) || (!concept_category.empty() && contains(line.code, concept_category))) {
                kind = "IDEA";
                concept_mark = true;
                ++concepts;
            } else if (contains(name, CONGLOMERATE)) {
                kind = "CPYGP";
                ++conglomerates;
            } else {
                ++industries;
            }
        }
        const std::string key = "Indy" + kind + line.code;
        if (!line.members.empty()) {
            auto e = std::make_unique<Entry>();
            e->group = {key, name, line.members};
            stocks[key] = std::move(e);
            if (kind.empty())
                append_to_group(indy_key, line.code + ",");
            else
                append_to_group("Indy" + kind, key + ",");
        }
        if (concept_mark) {
            const std::size_t cut = name.find(CONCEPT);
            const std::string concept_name = cut == std::string::npos ? name : trim_blanks(name.substr(0, cut));
            MyIdea::instance()->set(concept_name, key);
        }
    }

    if (!indy_list.empty()) set_group("#INDY#", indy_list, "");
    ForceDirectories(stores::base_path("log"));
    write_file_text(stores::base_path("log/indy_gp.log"),
                    "cntGP-idea-cpy-indy= " + std::to_string(categories) + ", " + std::to_string(concepts) + ", " +
                            std::to_string(conglomerates) + ", " + std::to_string(industries) + "\r\n",
                    0);
}

void StockGroup::load_indy(const std::string& path) {
    static const std::pair<const char*, const char*> renamed[] = {
            {"TWA00", "1000"}, {"TWB23", "2300"}, {"TWB28", "2800"}};
    StockBase* base = MyStockBase::instance();

    for (const GroupLine& line : read_group_lines(path)) {
        if (line.category()) continue;
        SplitListPtr ids = split_to_list(line.members, ",");
        if (!ids || ids->size() < 2) continue;
        std::string index_id = (*ids)[0];
        std::string members = line.members;
        for (const auto& [from, to] : renamed) {
            if (index_id == from) {
                members = replace_text_big5(members, index_id, to, 0);
                index_id = to;
                ids = split_to_list(members, ",");
                break;
            }
        }
        if (index_id.size() < 4 || index_id.size() > 6 || base->get(index_id) == nullptr) continue;
        for (std::size_t i = 1; i < ids->size(); ++i) {
            if (NameValue* rec = base->get((*ids)[i])) rec->set("nPB", index_id);
        }
        auto e = std::make_unique<Entry>();
        e->group = {"Indyos" + index_id, line.name, members};
        stocks["Indyos" + index_id] = std::move(e);
    }
}
