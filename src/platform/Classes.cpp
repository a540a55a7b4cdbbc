/*
 * Implements a string list whose lines each carry an optional object pointer, and a plain list of
 * pointers. In the string list, additions go through AddObject, which on a sorted list uses Find
 * both to spot duplicates and to get the insertion place. Find's binary search relies on the items
 * being in compare() order, so turning sorting on or changing case sensitivity sorts again, and
 * inserting or replacing a line by index is refused while sorted. The text, delimited and file
 * readers clear the list and then add line by line, so sorting and duplicate rules apply to them
 * too.
 */
#include "platform/Classes.h"

#include <algorithm>

#include "platform/Files.h"

namespace {

bool is_ctl_or_blank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Zero is not included; delimited() tests for it separately.
    return u >= 1 && u <= ' ';
}

}  // namespace

// ---------------------------------------------------------------- TStringList

// Byte order, with ASCII letters folded when not case-sensitive. (The VCL
// compares by the Windows locale; the program's sorted lists hold ids and
// codes, for which byte order is the order the peers expect.)
int TStringList::compare(const std::string& a, const std::string& b) const {
    if (!case_sensitive_) return CompareText(a, b);
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TStringList::check_index(int index, bool allow_end) const {
    // allow_end admits the position just past the last item, which is valid for inserting only. On
    // an empty list the normal limit is -1, so every index is refused.
    const int limit = allow_end ? Count() : Count() - 1;
    if (index < 0 || index > limit) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::insert_item(int index, const std::string& s, void* obj) {
    items_.insert(items_.begin() + index, Item{s, obj});
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// Returns where the line ended up. The Duplicates setting has an effect only while the list is
// sorted; with dupIgnore the existing line keeps its own object and obj is not stored.
int TStringList::AddObject(const std::string& s, void* obj) {
    int index = Count();
    if (sorted_) {
        // Find sets index even when it fails, to the place that keeps the order; an accepted
        // duplicate goes in front of its equals.
        if (Find(s, index)) {
            if (Duplicates == dupIgnore) return index;
            if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
        }
    }
    insert_item(index, s, obj);
    return index;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, void* obj) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    check_index(index, true);
    insert_item(index, s, obj);
}

void TStringList::Delete(int index) {
    check_index(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int a, int b) {
    check_index(a);
    check_index(b);
    std::swap(items_[a], items_[b]);
}

void TStringList::Move(int from, int to) {
    if (from == to) return;
    check_index(from);
    check_index(to);
    Item it = items_[from];
    items_.erase(items_.begin() + from);
    // The target index counts positions after the removal, so the item ends exactly at it: Move(0,
    // 2) on A, B, C, D gives B, C, A, D.
    items_.insert(items_.begin() + to, it);
}

void TStringList::AddStrings(const TStringList& other) {
    const std::vector<Item> copy = other.items_;  // other may be *this
    for (const Item& it : copy) AddObject(it.text, it.obj);
}

void TStringList::Assign(const TStringList& other) {
    if (&other == this) return;
    *this = other;
}

int TStringList::IndexOf(const std::string& s) const {
    if (sorted_) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (compare(items_[i].text, s) == 0) return i;
    return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
    // Searches line by line even when sorted, because the order is that of whole lines and not of
    // names. Lines without the separator are skipped.
    for (int i = 0; i < Count(); ++i) {
        const std::string& t = items_[i].text;
        size_t p = t.find(NameValueSeparator);
        if (p != std::string::npos && compare(t.substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i].obj == obj) return i;
    return -1;
}

// Hands out the stored text itself. On a sorted list a caller must not change the order by writing
// through it, since Find depends on that order.
std::string& TStringList::operator[](int index) {
    check_index(index);
    return items_[index].text;
}

const std::string& TStringList::operator[](int index) const {
    check_index(index);
    return items_[index].text;
}

const std::string& TStringList::Strings(int index) const { return (*this)[index]; }

void TStringList::SetStrings(int index, const std::string& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    check_index(index);
    items_[index].text = s;
}

void* TStringList::Objects(int index) const {
    check_index(index);
    return items_[index].obj;
}

void TStringList::SetObjects(int index, void* obj) {
    check_index(index);
    items_[index].obj = obj;
}

// Each line gets a line break, the last one included; SetText does not turn that final break into
// an extra empty line.
std::string TStringList::Text() const {
    std::string out;
    for (const Item& it : items_) {
        out += it.text;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        Add(text.substr(start, i - start));
        // Accepts CR LF, a lone CR or a lone LF as one break. "a\r\n\r\nb" gives three lines, the
        // middle one empty.
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
}

std::string TStringList::delimited(char delim, bool strict) const {
    // A list with one empty line would otherwise produce the same text as an empty list, so it is
    // written as a pair of quotes.
    if (Count() == 1 && items_[0].text.empty()) return std::string(2, QuoteChar);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[i].text;
        bool quote = false;
        for (char c : s) {
            // Quotes only where reading back would split or alter the line. With ',' and '"', the
            // line a"b becomes "a""b"; a line with a blank is quoted only under the non-strict
            // rules.
            if (c == '\0' || c == QuoteChar || c == delim || (!strict && is_ctl_or_blank(c))) {
                quote = true;
                break;
            }
        }
        if (quote) {
            out += QuoteChar;
            for (char c : s) {
                out += c;
                if (c == QuoteChar) out += QuoteChar;
            }
            out += QuoteChar;
        } else {
            out += s;
        }
        if (i + 1 < Count()) out += delim;
    }
    return out;
}

// The VCL's parse, step for step: a field starting with QuoteChar is read
// up to its closing quote (doubled quotes inside stand for one, a missing
// closing quote takes the rest); otherwise it runs to the delimiter (and,
// when not strict, to the first blank or control character). A delimiter
// at the very end adds one empty field.
void TStringList::set_delimited(const std::string& text, char delim, bool strict) {
    Clear();
    const size_t n = text.size();
    size_t p = 0;
    auto skip_blanks = [&] {
        if (!strict)
            while (p < n && is_ctl_or_blank(text[p])) ++p;
    };
    // Under the non-strict rules with ',' and '"', the text a b,"c,d", gives four lines: a, b,
    // then c,d as one, and an empty one for the final comma.
    skip_blanks();
    while (p < n) {
        std::string field;
        if (text[p] == QuoteChar) {
            ++p;
            while (p < n) {
                if (text[p] == QuoteChar) {
                    // Two quotes in a row stand for one and the field goes on; a single quote ends
                    // it.
                    if (p + 1 < n && text[p + 1] == QuoteChar) {
                        field += QuoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            size_t start = p;
            while (p < n && text[p] != delim && (strict || static_cast<unsigned char>(text[p]) > ' ')) ++p;
            field = text.substr(start, p - start);
        }
        Add(field);
        skip_blanks();
        if (p < n && text[p] == delim) {
            // The loop ends once p reaches the end, so the empty field after a final delimiter has
            // to be added here.
            if (p + 1 == n) Add("");
            ++p;
            skip_blanks();
        }
    }
}

std::string TStringList::CommaText() const {
    // CommaText always uses ',' and the non-strict rules, whatever the
    // Delimiter settings are.
    return delimited(',', false);
}

void TStringList::SetCommaText(const std::string& text) { set_delimited(text, ',', false); }

std::string TStringList::DelimitedText() const { return delimited(Delimiter, StrictDelimiter); }

void TStringList::SetDelimitedText(const std::string& text) { set_delimited(text, Delimiter, StrictDelimiter); }

std::string TStringList::Names(int index) const {
    const std::string& t = (*this)[index];
    size_t p = t.find(NameValueSeparator);
    return p == std::string::npos ? std::string() : t.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& t = (*this)[index];
    size_t p = t.find(NameValueSeparator);
    // Splits at the first separator only: with '=', the line a=b=c has the name a and the value
    // b=c.
    return p == std::string::npos ? std::string() : t.substr(p + 1);
}

// A missing name and a name with an empty value both give an empty string; IndexOfName tells them
// apart.
std::string TStringList::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    // Setting an empty value removes the line, and does nothing when the name is not there.
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const std::string line = name + NameValueSeparator + value;
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        // The line's sort key is unchanged (same name), so replace in place.
        items_[i].text = line;
    } else {
        items_[i].text = line;
    }
}

void TStringList::SetSorted(bool on) {
    // The items must be in order before sorted_ is set, because Find switches to binary search on
    // that flag. Turning it off leaves the order as it is.
    if (on && !sorted_) Sort();
    sorted_ = on;
}

void TStringList::SetCaseSensitive(bool on) {
    if (on == case_sensitive_) return;
    case_sensitive_ = on;
    // The two kinds of comparison order letters differently, so the old order is not valid for the
    // new setting.
    if (sorted_) Sort();
}

bool TStringList::Find(const std::string& s, int& index) const {
    if (!sorted_) {
        for (int i = 0; i < Count(); ++i)
            if (compare(items_[i].text, s) == 0) {
                index = i;
                return true;
            }
        // On a miss in an unsorted list the index is the append position.
        index = Count();
        return false;
    }
    // Leftmost match with dupAccept, any match otherwise (as the VCL).
    bool found = false;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare(items_[mid].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // With dupAccept the search goes on to the left after a match. For a, b, b, c and the
            // text b, the first probe hits index 1, the next finds a at 0, and the result is 1.
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Makes lo exceed hi, which ends the loop with index at this match.
                if (Duplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    // The stable sort keeps lines that compare equal in their earlier order, and each object moves
    // with its text.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return compare(a.text, b.text) < 0; });
}

void TStringList::CustomSort(int (*cmp)(const TStringList& list, int a, int b)) {
    // Sort an index permutation so that cmp sees the list as it stands.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // cmp receives positions in the list, not texts. The items therefore have to stay put until
    // the sort is finished, and are swapped in only afterwards.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cmp(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(items_[i]);
    items_.swap(sorted);
}

void TStringList::LoadFromFile(const std::string& path) {
    std::string data;
    if (!platform::read_file(path, data)) throw EFOpenError("Cannot open file \"" + path + "\"");
    // A UTF-8 byte order mark would otherwise become part of the first line.
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    SetText(data);
}

void TStringList::SaveToFile(const std::string& path) const {
    std::string data;
    for (const Item& it : items_) {
        data += it.text;
        // Files get a plain line feed, unlike Text(), which uses CR LF; SetText reads both. A line
        // that itself contains a break comes back as several lines after loading.
        data += '\n';
    }
    std::string why;
    if (!platform::atomic_write(path, data, &why)) throw EFCreateError("Cannot create file \"" + path + "\": " + why);
}

// ---------------------------------------------------------------- TList

void TList::check_index(int index) const {
    // The list holds bare pointers and does not own what they point to: deleting or replacing an
    // entry frees nothing.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TList::Add(void* p) {
    items_.push_back(p);
    return Count() - 1;
}

void TList::Insert(int index, void* p) {
    // Has its own test because index == Count() is allowed here and appends, while check_index
    // refuses it.
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, p);
}

void TList::Delete(int index) {
    check_index(index);
    items_.erase(items_.begin() + index);
}

// Removes the first occurrence only and returns the index it had, or -1 when it is not in the
// list.
int TList::Remove(void* p) {
    int i = IndexOf(p);
    if (i >= 0) Delete(i);
    return i;
}

int TList::IndexOf(const void* p) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i] == p) return i;
    return -1;
}

void* TList::Items(int index) const {
    check_index(index);
    return items_[index];
}

void TList::SetItems(int index, void* p) {
    check_index(index);
    items_[index] = p;
}

void TList::Exchange(int a, int b) {
    check_index(a);
    check_index(b);
    std::swap(items_[a], items_[b]);
}

void TList::Sort(int (*compare)(void* a, void* b)) {
    // compare is called with the stored pointers themselves and must return a negative number when
    // the first belongs earlier; equal entries keep their order.
    std::stable_sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

// Drops the null entries and closes the gaps, keeping the others in order, so indexes after a
// removed entry change.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }
