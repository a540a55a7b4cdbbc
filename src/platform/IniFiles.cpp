#include "platform/IniFiles.h"

#include "platform/Classes.h"

TIniFile::TIniFile(const std::string& path) : path_(path) {}
std::string TIniFile::ReadString(const std::string&, const std::string&, const std::string& def) const { return def; }
int TIniFile::ReadInteger(const std::string&, const std::string&, int def) const { return def; }
bool TIniFile::ReadBool(const std::string&, const std::string&, bool def) const { return def; }
double TIniFile::ReadFloat(const std::string&, const std::string&, double def) const { return def; }
void TIniFile::WriteString(const std::string&, const std::string&, const std::string&) {}
void TIniFile::WriteInteger(const std::string&, const std::string&, int) {}
void TIniFile::WriteBool(const std::string&, const std::string&, bool) {}
void TIniFile::WriteFloat(const std::string&, const std::string&, double) {}
void TIniFile::ReadSection(const std::string&, TStringList& keys) const { keys.Clear(); }
void TIniFile::ReadSections(TStringList& sections) const { sections.Clear(); }
void TIniFile::ReadSectionValues(const std::string&, TStringList& lines) const { lines.Clear(); }
void TIniFile::DeleteKey(const std::string&, const std::string&) {}
void TIniFile::EraseSection(const std::string&) {}
bool TIniFile::SectionExists(const std::string&) const { return false; }
bool TIniFile::ValueExists(const std::string&, const std::string&) const { return false; }
