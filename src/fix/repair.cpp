#include "fix/repair.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace fix {

namespace {

const QString kArchiveName = QStringLiteral("fix.rar");
const QString kArchiverName = QStringLiteral("bsdtar");

void report(const QString& text) { std::fputs(("fix: " + text + "\n").toUtf8().constData(), stderr); }

// The listing and the extraction must see member names the same way, whatever
// the locale fix was started with: both run in the UTF-8 C locale.
QProcessEnvironment archiver_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

struct RunResult {
    QByteArray output;
    QString error;
};

RunResult run_archiver(const QString& archiver, const QStringList& args, int timeout_ms) {
    QProcess p;
    p.setProgram(archiver);
    p.setArguments(args);
    p.setProcessEnvironment(archiver_environment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(timeout_ms)) return {{}, "cannot start " + archiver + ": " + p.errorString()};
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(1000);
        return {{}, QStringLiteral("listing the archive took too long")};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {{}, QStringLiteral("the archive cannot be read (archiver exit code %1)").arg(p.exitCode())};
    return {p.readAllStandardOutput(), {}};
}

QList<QByteArray> output_lines(const QByteArray& output) {
    QList<QByteArray> lines = output.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The pattern syntax of the archiver's member selection: a backslash makes
// the next character literal.
QString escape_pattern(const QString& name) {
    QString out;
    for (QChar c : name) {
        if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']') out += '\\';
        out += c;
    }
    return out;
}

// NUL-terminated copies of texts, and the array of pointers to them that
// an exec takes.
class ArgumentVector {
public:
    explicit ArgumentVector(const QList<QByteArray>& texts) : texts_(texts) {
        for (QByteArray& t : texts_) pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    QList<QByteArray> texts_;
    std::vector<char*> pointers_;
};

// Starts the extraction and does not wait for it. It stays in fix's own
// process group and session (never a session of its own, as a detached
// start would make): whoever waits for fix's group - the terminal's repair
// restart does - waits for the extraction too, and ending that group ends
// it. It gets no standard stream of fix, no other descriptor, and the
// default handling of every signal. Empty when it started, else why not.
QString start_in_this_group(const QString& program, const QStringList& args, const QString& folder) {
    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString& a : args) argv << a.toUtf8();
    QList<QByteArray> envp;
    for (const QString& e : archiver_environment().toStringList()) envp << e.toUtf8();
    ArgumentVector arg_vector(argv), env_vector(envp);
    const QByteArray where = QFile::encodeName(folder);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return QStringLiteral("no room to start it");
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return QStringLiteral("no room to start it");
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (rc == 0) rc = posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
    if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    if (rc == 0) rc = posix_spawn(&pid, arg_vector.get()[0], &actions, &attributes, arg_vector.get(), env_vector.get());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? QString() : QString::fromLocal8Bit(std::strerror(rc));
}

}  // namespace

QString find_archiver() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kArchiverName);
    if (QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile()) return beside;
    return QStandardPaths::findExecutable(kArchiverName);
}

QString find_archive(const QString& folder) {
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QString found;
    for (const QString& name : names) {
        if (name.compare(kArchiveName, Qt::CaseInsensitive) != 0) continue;
        if (name == kArchiveName.toUpper()) return dir.filePath(name);
        if (found.isEmpty()) found = dir.filePath(name);
    }
    return found;
}

std::optional<QString> decode_listed_name(const QByteArray& line) {
    QByteArray raw;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '\\' || i + 1 == line.size()) {
            raw += c;
            continue;
        }
        char next = line[++i];
        switch (next) {
            case 'a': raw += '\a'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'v': raw += '\v'; break;
            default:
                if (is_octal(next) && i + 2 < line.size() && is_octal(line[i + 1]) && is_octal(line[i + 2])) {
                    raw += static_cast<char>((next - '0') * 64 + (line[i + 1] - '0') * 8 + (line[i + 2] - '0'));
                    i += 2;
                } else {
                    raw += next;  // "\\" and any other escaped character stand for themselves
                }
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(raw);
    if (utf8.hasError()) return std::nullopt;
    return name;
}

QString entry_refusal(const ArchiveEntry& entry) {
    const QString& name = entry.name;
    if (name.startsWith('/')) return QStringLiteral("has an absolute path");
    const QStringList parts = name.split('/');
    if (parts.contains(QStringLiteral(".."))) return QStringLiteral("climbs out of the folder");
    if (name.contains(QChar(0))) return QStringLiteral("has a NUL in its name");
    if (entry.type == 'd') return {};
    switch (entry.type.unicode()) {
        case '-': break;
        case 'l': return QStringLiteral("is a symbolic link");
        case 'h': return QStringLiteral("is a hard link");
        case 'c':
        case 'b': return QStringLiteral("is a device");
        case 'p': return QStringLiteral("is a pipe");
        case 's': return QStringLiteral("is a socket");
        default: return QStringLiteral("is not a plain file");
    }
    const QString base = parts.last();
    if (base.isEmpty() || base == "." || base == "..") return QStringLiteral("has no file name");
    return {};
}

Listing list_archive(const QString& archiver, const QString& archive, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto left_ms = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 1;
    };
    // Names come from the short listing, where each member is one escaped
    // line; types from the long one, whose first letter is the type (the rest
    // of its line cannot be split reliably: owner names may hold blanks).
    RunResult names = run_archiver(archiver, {"-t", "-f", archive}, left_ms());
    if (!names.error.isEmpty()) return {{}, names.error};
    RunResult details = run_archiver(archiver, {"-t", "-v", "-f", archive}, left_ms());
    if (!details.error.isEmpty()) return {{}, details.error};

    const QList<QByteArray> name_lines = output_lines(names.output);
    const QList<QByteArray> detail_lines = output_lines(details.output);
    if (name_lines.size() != detail_lines.size()) return {{}, QStringLiteral("the archive's two listings disagree")};
    Listing listing;
    for (qsizetype i = 0; i < name_lines.size(); ++i) {
        const QString listed = QString::fromUtf8(name_lines[i]);
        std::optional<QString> name = decode_listed_name(name_lines[i]);
        if (!name) return {{}, "entry \"" + listed + "\" has a name that is not UTF-8"};
        const QChar type = detail_lines[i].isEmpty() ? QChar('?') : QChar(detail_lines[i][0]);
        listing.entries.push_back({listed, *name, type});
    }
    return listing;
}

QStringList extraction_arguments(const QString& archive, const std::vector<ArchiveEntry>& entries) {
    // -s drops every folder name ("e" of the Windows archiver); -n makes each
    // named member match itself only; the files belong to the user who runs
    // the update, with the user's umask, and never take a set-id bit or an
    // owner from the archive. Existing files are replaced, never written
    // through (a link in their place is replaced too).
    QStringList args{"-x", "-f", archive, "-s", ",.*/,,", "-n", "--no-same-owner", "--no-same-permissions", "--"};
    for (const ArchiveEntry& e : entries)
        if (e.type == '-') args << escape_pattern(e.name);
    return args;
}

void start_repair() {
    const QString folder = QDir::currentPath();
    const QString archive = find_archive(folder);
    if (archive.isEmpty()) return report("no fix.rar in " + folder + "; nothing to unpack");
    const QString archiver = find_archiver();
    if (archiver.isEmpty()) return report("bsdtar is neither beside fix nor on PATH; " + archive + " not unpacked");

    // The archive comes from the server: a member that could land anywhere
    // but as a plain file in this folder stops the whole repair. The
    // extraction itself is not waited for, so the check lists first.
    const Listing listing = list_archive(archiver, archive, 5000);
    if (!listing.error.isEmpty()) return report(archive + " not unpacked: " + listing.error);
    bool refused = false;
    for (const ArchiveEntry& e : listing.entries) {
        const QString why = entry_refusal(e);
        if (why.isEmpty()) continue;
        report(archive + " not unpacked: entry \"" + e.listed + "\" " + why);
        refused = true;
    }
    if (refused) return;

    const QStringList args = extraction_arguments(archive, listing.entries);
    if (args.last() == "--") return report(archive + " holds no files; nothing to unpack");

    const QString not_started = start_in_this_group(archiver, args, folder);
    if (!not_started.isEmpty()) report("cannot start " + archiver + ": " + not_started);
}

}  // namespace fix
