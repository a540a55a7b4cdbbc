/*
 * Lets a second copy signal the first over a local socket, where the connection itself is the
 * message: knock sends no bytes and the listening side reads none. The listener writes its answer
 * before it runs on_knock_, so a true from knock means that it was heard, not that the callback
 * has finished.
 */
#include "platform/InstanceBeacon.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

InstanceBeacon::InstanceBeacon() = default;

InstanceBeacon::~InstanceBeacon() {
    if (server_) server_->close();
}

bool InstanceBeacon::listen(const std::string& name, std::function<void()> on_knock) {
    on_knock_ = std::move(on_knock);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString qname = QString::fromStdString(name);
    // Only the copy holding the instance lock listens, so a socket left
    // behind can only be a crashed copy's.
    QLocalServer::removeServer(qname);
    if (!server_->listen(qname)) return false;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            socket->write("ok", 2);
            socket->flush();
            socket->disconnectFromServer();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (on_knock_) on_knock_();
        }
    });
    return true;
}

bool InstanceBeacon::knock(const std::string& name, int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeout_ms)) return false;
    // The arrival of bytes counts as the answer; their text is not compared.
    return socket.waitForReadyRead(timeout_ms);
}

}  // namespace platform
