#pragma once
// The work of fix: unpack the repair archive "fix.rar" of the current folder
// into that folder with the outside archiver, without its folder names and
// overwriting what is there, and do not wait for the archiver to finish.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fix {

// One member of the archive as the archiver lists it.
struct ArchiveEntry {
    QString listed;  // the archiver's own (escaped) line, for messages
    QString name;    // the stored name, folders included
    QChar type;      // first letter of the long listing: '-' file, 'd' folder, 'l', 'h', 'c', 'b', 'p', 's'
};

struct Listing {
    std::vector<ArchiveEntry> entries;
    QString error;  // empty when the archive was listed
};

// bsdtar beside fix first, then on PATH; empty when there is none.
QString find_archiver();

// The file of the folder named "fix.rar" in any letter case ("FIX.RAR" is what
// the terminal downloads, so it wins when several differ only in case); empty
// when there is none.
QString find_archive(const QString& folder);

// Undoes the escapes of the archiver's listing (\\, \n, \t, ... and \ooo
// octal bytes). Nothing when the result is not UTF-8.
std::optional<QString> decode_listed_name(const QByteArray& line);

// Why the entry must not be unpacked; empty when it may. Folders pass when
// their name is harmless: they are never created, since folder names are
// dropped.
QString entry_refusal(const ArchiveEntry& entry);

// Lists the archive (names and types), bounded by the time-out.
Listing list_archive(const QString& archiver, const QString& archive, int timeout_ms);

// The archiver's arguments that unpack exactly the plain files among the
// entries into the current folder, dropping their folder names and
// overwriting existing files.
QStringList extraction_arguments(const QString& archive, const std::vector<ArchiveEntry>& entries);

// The OK command's work: finds the archive and the archiver, refuses an
// archive with an unsafe entry, then starts the archiver and returns at once.
// Every reason for not starting it goes to standard error as one line.
void start_repair();

}  // namespace fix
