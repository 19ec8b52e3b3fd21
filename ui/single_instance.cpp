/*
 * Lets a later copy of the program ask a running one to come forward, in one exchange of lines
 * over a local socket. The asking side sends its title and a newline, then waits for "1" or "0".
 * The listening side reads that line, calls bringForward and closes the connection after its
 * answer.
 */
#include "ui/single_instance.h"

#include <QLocalSocket>

#include <unistd.h>

namespace kestrel {

QString singleInstanceName() {
    return QStringLiteral("VaziDavUvozaruMutex-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    delete server_;
}

bool SingleInstance::handedToRunningCopy(const QString& title) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    // The connection and each wait for data have their own limit, so a copy that accepts but stays
    // silent costs up to about two waits.
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
    socket.write(title.toUtf8() + '\n');
    socket.flush();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
    return socket.readLine().trimmed() == "1";
}

// Call this only after handedToRunningCopy() has failed, since removeServer() would take the name
// from a copy still listening.
void SingleInstance::listen(std::function<bool(const QString& title)> bringForward) {
    server_ = new QLocalServer;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered, so a socket left under the name belongs to a copy that is gone.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return;
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this, bringForward] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, client, [client, bringForward] {
                // Data may arrive in pieces; the request is handled only once its newline is
                // there.
                if (!client->canReadLine()) return;
                const QString title = QString::fromUtf8(client->readLine().trimmed());
                client->write(bringForward(title) ? "1\n" : "0\n");
                client->flush();
                client->disconnectFromServer();
            });
        }
    });
}

} // namespace kestrel
