/*
 * Holds a lock file so that one copy runs as the first, and lets a later copy reach it through a
 * local socket beside that file. The copy that gets the lock in acquire starts the server; a copy
 * that does not can call ask_running_copy_forward, whose one-line request is answered once
 * comeForward has returned. Both sides derive the socket path from the lock path, so both must be
 * built with the same one.
 */
#include "platform/Instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

#include "platform/Forms.h"

namespace platform {

namespace {
// The one request and its answer; anything else on the socket is ignored.
constexpr char kRequest[] = "come forward\n";
// Both texts end in a line feed because each side waits for canReadLine before it reads.
constexpr char kAnswer[] = "done\n";
}  // namespace

SingleInstance::SingleInstance(std::string lock_path)
        : lock_path_(std::move(lock_path)), socket_path_(lock_path_ + ".socket") {}

bool SingleInstance::release() {
    const bool was_held = lock_.held();
    // The server goes before the lock: the next holder of the lock removes and reopens the same
    // socket path.
    if (server_) server_->close();
    server_.reset();
    lock_.release();
    return was_held;
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    server_.reset();
    lock_.release();
}

bool SingleInstance::acquire(std::string* why) {
    if (lock_.held()) return true;
    if (!lock_.acquire(lock_path_, why)) return false;
    server_ = std::make_unique<QLocalServer>();
    // Only this user may knock.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file left is a crashed run's.
    QLocalServer::removeServer(QString::fromStdString(socket_path_));
    if (!server_->listen(QString::fromStdString(socket_path_))) {
        // The copy still runs as the only one; it just cannot be called forward.
        std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", socket_path_.c_str(),
                     server_->errorString().toLocal8Bit().constData());
        return true;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // A request may arrive in pieces, so a partial line waits for the next readyRead,
                // up to 256 bytes.
                if (!s->canReadLine()) {
                    if (s->bytesAvailable() > 256) s->abort();
                    return;
                }
                const QByteArray line = s->readLine(256);
                if (line == kRequest) {
                    comeForward();
                    s->write(kAnswer);
                    s->flush();
                }
                // The pending answer is still written before the socket closes; the disconnected
                // signal then frees it.
                s->disconnectFromServer();
            });
        }
    });
    return true;
}

void SingleInstance::comeForward() {
    if (OnComeForward) {
        guarded(nullptr, [&] { OnComeForward(); });
        return;
    }
    TCustomForm* f = Application->MainForm();
    if (!f) return;
    if (f->WindowState() == wsMinimized) f->setWindowState(wsNormal);
    f->Show();
    f->BringToFront();
}

bool SingleInstance::ask_running_copy_forward(int timeout_ms) const {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(socket_path_));
    if (!s.waitForConnected(timeout_ms)) return false;
    s.write(kRequest);
    if (!s.waitForBytesWritten(timeout_ms)) return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(timeout_ms)) return false;
    return s.readLine(64) == kAnswer;
}

}  // namespace platform
