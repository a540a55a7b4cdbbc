#pragma once
// TStringList and TList with the VCL behaviour the program relies on.
#include <string>
#include <vector>

#include "platform/SysUtils.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Thrown for a bad index, or for a duplicate in a sorted list with dupError.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }

    // In a sorted list Add puts the text at its sorted place (honouring
    // Duplicates) and returns that index; Insert is then an error.
    int Add(const std::string& s);
    int AddObject(const std::string& s, void* obj);
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, void* obj);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void AddStrings(const TStringList& other);
    void Assign(const TStringList& other);

    int IndexOf(const std::string& s) const;  // honours CaseSensitive; -1 when absent
    int IndexOfName(const std::string& name) const;
    int IndexOfObject(const void* obj) const;

    // Strings: list[i], list.Strings(i), list.SetStrings(i, s). An index out
    // of range throws EStringListError.
    std::string& operator[](int index);
    const std::string& operator[](int index) const;
    const std::string& Strings(int index) const;
    void SetStrings(int index, const std::string& s);
    void* Objects(int index) const;
    void SetObjects(int index, void* obj);

    // Every line followed by "\r\n" when read. Setting splits at CR LF, LF
    // or a lone CR; a final line break adds no empty line.
    std::string Text() const;
    void SetText(const std::string& text);

    // Delimited texts as the VCL builds and parses them. Reading quotes an
    // item with QuoteChar when it holds the delimiter, the quote char, or
    // (CommaText / non-strict) a blank or control character; a list of one
    // empty item reads as "" (other empty items as nothing). Parsing: a quoted item ends at its
    // closing quote (doubled quotes inside stand for one); unless
    // StrictDelimiter, blanks and control characters also separate items.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;

    // name=value lines.
    char NameValueSeparator = '=';
    std::string Names(int index) const;  // empty when the line has no separator
    std::string ValueFromIndex(int index) const;
    std::string Values(const std::string& name) const;  // empty when absent
    // Setting a value to the empty text deletes the line, as the VCL does.
    void SetValues(const std::string& name, const std::string& value);

    // Sorted lists keep their order on Add and search binary in Find/IndexOf.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    TDuplicates Duplicates = dupIgnore;
    bool CaseSensitive() const { return case_sensitive_; }
    void SetCaseSensitive(bool on);
    // Binary search of a sorted list (linear search when not sorted):
    // true and its index when found, else false and the insertion index.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void CustomSort(int (*compare)(const TStringList& list, int a, int b));

    // Files are UTF-8. Loading accepts CR LF, LF and lone CR line breaks and
    // skips a UTF-8 byte-order mark; saving writes LF line breaks (Linux
    // text) through a temporary file renamed into place. Loading a missing
    // file throws EFOpenError (see Files.h); saving to an unwritable place
    // throws EFCreateError.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    struct Item {
        std::string text;
        void* obj = nullptr;
    };
    int compare(const std::string& a, const std::string& b) const;
    void check_index(int index, bool allow_end = false) const;
    void insert_item(int index, const std::string& s, void* obj);
    std::string delimited(char delim, bool strict) const;
    void set_delimited(const std::string& text, char delim, bool strict);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool case_sensitive_ = false;
};

// A list of untyped pointers (it owns nothing).
class TList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(void* p);
    void Insert(int index, void* p);
    void Delete(int index);
    int Remove(void* p);  // index removed, or -1
    int IndexOf(const void* p) const;
    void Clear() { items_.clear(); }
    void* Items(int index) const;
    void SetItems(int index, void* p);
    void* operator[](int index) const { return Items(index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Exchange(int a, int b);
    void Sort(int (*compare)(void* a, void* b));
    void Pack();  // drops null entries

private:
    void check_index(int index) const;
    std::vector<void*> items_;
};
