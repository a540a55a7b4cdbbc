#include "platform/IniFiles.h"

#include <mutex>
#include <vector>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

// Serialises the read-modify-write of every ini file of the process, so two
// TIniFile objects (or threads) writing one file never lose each other's keys.
std::mutex& ini_mutex() {
    static std::mutex m;
    return m;
}

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string raw;   // the line as in the file, without its line break
    std::string name;  // section name or key, trimmed
};

struct Document {
    std::vector<Line> lines;
    bool bom = false;        // a file that began with one keeps it
    std::string eol = "\n";  // the file's own line end (CR LF stays CR LF)
};

Line classify(const std::string& raw) {
    Line l;
    l.raw = raw;
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';') return l;
    if (t[0] == '[') {
        size_t close = t.find(']');
        l.kind = Line::Section;
        l.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return l;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
        // A header with its "[" lost or garbled ("KD_RefLine]", "x[KD]"):
        // still a section of its own (named by what stands before the
        // "]"), so the keys under it never count as, or are written into,
        // the section above it.
        if (t.find(']') != std::string::npos || t.find('[') != std::string::npos) {
            l.kind = Line::Section;
            l.name = Trim(t.substr(0, t.find(']')));
        }
        return l;
    }
    l.kind = Line::Key;
    l.name = Trim(t.substr(0, eq));
    return l;
}

Document load(const std::string& path) {
    Document doc;
    std::string data;
    if (!platform::read_file(path, data)) return doc;  // a missing file reads as empty
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        data.erase(0, 3);
        doc.bom = true;
    }
    const size_t first_break = data.find_first_of("\r\n");
    if (first_break != std::string::npos && data.compare(first_break, 2, "\r\n") == 0) doc.eol = "\r\n";
    size_t i = 0;
    while (i < data.size()) {
        size_t start = i;
        while (i < data.size() && data[i] != '\r' && data[i] != '\n') ++i;
        doc.lines.push_back(classify(data.substr(start, i - start)));
        if (i < data.size() && data[i] == '\r') ++i;
        if (i < data.size() && data[i] == '\n') ++i;
    }
    return doc;
}

void save(const std::string& path, const Document& doc) {
    std::string data = doc.bom ? "\xEF\xBB\xBF" : "";
    for (const Line& l : doc.lines) {
        data += l.raw;
        data += doc.eol;
    }
    std::string why;
    if (!platform::atomic_write(path, data, &why))
        throw EIniFileException("Unable to write to " + path + " (" + why + ")");
}

// The value of a key line: trimmed, and one pair of matching surrounding
// quotes removed, as the Windows profile reader gives it.
std::string value_of(const Line& l) {
    size_t eq = l.raw.find('=');
    std::string v = Trim(l.raw.substr(eq + 1));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return v;
}

// [begin, end) of the first section of that name: begin is the header line.
bool find_section(const Document& doc, const std::string& section, size_t& begin, size_t& end) {
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Line::Section && SameText(doc.lines[i].name, section)) {
            begin = i;
            end = i + 1;
            while (end < doc.lines.size() && doc.lines[end].kind != Line::Section) ++end;
            return true;
        }
    }
    return false;
}

const Line* find_key(const Document& doc, const std::string& section, const std::string& key) {
    size_t b, e;
    if (!find_section(doc, section, b, e)) return nullptr;
    const std::string k = Trim(key);
    for (size_t i = b + 1; i < e; ++i)
        if (doc.lines[i].kind == Line::Key && SameText(doc.lines[i].name, k)) return &doc.lines[i];
    return nullptr;
}

// A line break inside a written value, key or section name would start a
// new line in the file: a value from outside could then add keys or
// sections of its own. They are written as blanks.
std::string one_line(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

}  // namespace

TIniFile::TIniFile(const std::string& path) : path_(path) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(ini_mutex());
    const Document doc = load(path_);
    const Line* l = find_key(doc, section, key);
    return l ? value_of(*l) : def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
    return StrToFloatDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(const std::string& section_in, const std::string& key_in, const std::string& value_in) {
    const std::string section = Trim(one_line(section_in));
    const std::string key = Trim(one_line(key_in));
    const std::string value = one_line(value_in);
    std::lock_guard<std::mutex> lock(ini_mutex());
    Document doc = load(path_);
    size_t b, e;
    if (!find_section(doc, section, b, e)) {
        doc.lines.push_back(classify("[" + section + "]"));
        doc.lines.push_back(classify(key + "=" + value));
        save(path_, doc);
        return;
    }
    for (size_t i = b + 1; i < e; ++i) {
        Line& l = doc.lines[i];
        if (l.kind == Line::Key && SameText(l.name, key)) {
            l = classify(l.name + "=" + value);
            save(path_, doc);
            return;
        }
    }
    // After the section's last non-blank line, so blank lines that part
    // sections stay where they are.
    size_t at = e;
    while (at > b + 1 && Trim(doc.lines[at - 1].raw).empty()) --at;
    doc.lines.insert(doc.lines.begin() + static_cast<long>(at), classify(key + "=" + value));
    save(path_, doc);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    WriteString(section, key, FloatToStr(value));
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    keys.Clear();
    std::lock_guard<std::mutex> lock(ini_mutex());
    const Document doc = load(path_);
    size_t b, e;
    if (!find_section(doc, section, b, e)) return;
    for (size_t i = b + 1; i < e; ++i)
        if (doc.lines[i].kind == Line::Key) keys.Add(doc.lines[i].name);
}

void TIniFile::ReadSections(TStringList& sections) const {
    sections.Clear();
    std::lock_guard<std::mutex> lock(ini_mutex());
    const Document doc = load(path_);
    for (const Line& l : doc.lines) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        for (int i = 0; i < sections.Count() && !seen; ++i) seen = SameText(sections[i], l.name);
        if (!seen) sections.Add(l.name);
    }
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& lines) const {
    lines.Clear();
    std::lock_guard<std::mutex> lock(ini_mutex());
    const Document doc = load(path_);
    size_t b, e;
    if (!find_section(doc, section, b, e)) return;
    for (size_t i = b + 1; i < e; ++i) {
        if (doc.lines[i].kind != Line::Key) continue;
        // A repeated key shows the first one's value, as a lookup would.
        const Line* first = find_key(doc, section, doc.lines[i].name);
        lines.Add(doc.lines[i].name + "=" + value_of(*first));
    }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> lock(ini_mutex());
    Document doc = load(path_);
    size_t b, e;
    if (!find_section(doc, section, b, e)) return;
    const std::string k = Trim(key);
    bool changed = false;
    for (size_t i = e; i-- > b + 1;) {
        if (doc.lines[i].kind == Line::Key && SameText(doc.lines[i].name, k)) {
            doc.lines.erase(doc.lines.begin() + static_cast<long>(i));
            changed = true;
        }
    }
    if (changed) save(path_, doc);
}

void TIniFile::EraseSection(const std::string& section) {
    std::lock_guard<std::mutex> lock(ini_mutex());
    Document doc = load(path_);
    bool changed = false;
    size_t b, e;
    while (find_section(doc, section, b, e)) {
        doc.lines.erase(doc.lines.begin() + static_cast<long>(b), doc.lines.begin() + static_cast<long>(e));
        changed = true;
    }
    if (changed) save(path_, doc);
}

// As the VCL: a section exists when it holds at least one key.
bool TIniFile::SectionExists(const std::string& section) const {
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    std::lock_guard<std::mutex> lock(ini_mutex());
    const Document doc = load(path_);
    return find_key(doc, section, key) != nullptr;
}
