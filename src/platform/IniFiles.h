#pragma once
// TIniFile with the private-profile semantics the program relies on:
// sections and keys match without regard to ASCII case, values are trimmed
// (and one pair of surrounding quotes is stripped, as the Windows profile
// reader does), a missing file reads as empty, a new key goes at the end of
// its section, a new section at the end of the file, and every write reaches
// the disk at once through a temporary file renamed into place, with the
// file's own line ends (CR LF stays CR LF). Comment lines (';') and lines
// the reader does not understand are kept on rewrite; a line with a "[" or
// "]" and no "=" is a damaged section header that still ends the section
// above it.
// The file is read again on each call, so two TIniFile objects on one file
// see each other's writes (as on Windows).
#include <string>

#include "platform/SysUtils.h"

class TStringList;

class TIniFile {
public:
    // The path is used as given; callers build it under the base folder.
    // An existing file whose name differs only in letter case is used.
    explicit TIniFile(const std::string& path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // As the VCL: the value read as an integer, non-zero = true; a value
    // that is not an integer ("True", "Y") gives def.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    double ReadFloat(const std::string& section, const std::string& key, double def) const;

    // Writes throw EIniFileException when the file cannot be written. Line
    // breaks inside a section, key or value are written as blanks (so an
    // outside value can never add lines of its own).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"
    void WriteFloat(const std::string& section, const std::string& key, double value);

    // The lists are cleared first; keys and sections in file order.
    void ReadSection(const std::string& section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(const std::string& section, TStringList& lines) const;  // "key=value"

    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);
    // As the VCL: true only when the section holds at least one key.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Writes are immediate; kept for VCL callers.
    void UpdateFile() {}

private:
    std::string path_;
};

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};
