#pragma once

// A folder served over HTTP on the loopback address, for pages that a
// browser should see as one site, the way a web host shows them. It answers
// GET requests on the test's own thread while the test waits in an event
// loop.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace sitetest {

class FolderServer : public QObject {
public:
    explicit FolderServer(const QString &folder) : m_folder(QDir(folder).canonicalPath())
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listening() const { return m_server.isListening(); }
    // The folder's address, ending in a slash.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_requests.remove(socket);
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
        }
    }

    void answer(QTcpSocket &socket)
    {
        QByteArray &request = m_requests[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_requests.remove(&socket);
        const QString path =
            words.size() >= 2 ? QUrl(QString::fromLatin1(words.at(1))).path(QUrl::FullyDecoded) : QString();
        const QString file = QFileInfo(m_folder + path).canonicalFilePath();
        QFile content(file);
        if (words.value(0) != "GET" || !file.startsWith(m_folder + u'/') ||
            !content.open(QIODevice::ReadOnly)) {
            socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket.disconnectFromHost();
            return;
        }
        const QByteArray body = content.readAll();
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: " + typeOf(file) + "\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket.write(body);
        socket.disconnectFromHost();
    }

    static QByteArray typeOf(const QString &file)
    {
        static const QHash<QString, QByteArray> types = {
            {QStringLiteral("html"), "text/html; charset=utf-8"},
            {QStringLiteral("js"), "text/javascript; charset=utf-8"},
            {QStringLiteral("css"), "text/css; charset=utf-8"},
            {QStringLiteral("gif"), "image/gif"},
            {QStringLiteral("png"), "image/png"},
            {QStringLiteral("jpg"), "image/jpeg"},
        };
        return types.value(QFileInfo(file).suffix().toLower(), "application/octet-stream");
    }

    QString m_folder;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

} // namespace sitetest
