#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include "app/gbk_qstring.h"

namespace qv::app {

namespace {

// The same folder, however spelled, gives the same name.
QString serverName(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::weakly_canonical(folder, ec);
    if (ec) whole = folder;
    const QByteArray hash =
        QCryptographicHash::hash(fromPath(whole).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("quorvel-") + QString::fromLatin1(hash.toHex().left(16));
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataFolder, QObject* parent)
    : QObject(parent), state_(lock_.tryLock(dataFolder)), name_(serverName(dataFolder)) {
    if (state_ != platform::FolderLock::State::Held) return;
    // Holding the folder, this program alone listens: a name left by a killed one goes first.
    QLocalServer::removeServer(name_);
    server_.listen(name_);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
}

bool SingleInstance::raiseFirst() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(2000)) return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace qv::app
