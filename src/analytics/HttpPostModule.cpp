// The entry point of the network module (RuntimeModule::network): posting one request through
// Qt Network. Qt Network brings Kerberos, GSSAPI and the proxy resolver with it, about 1 MB
// resident, for a request that builds without an analytics id never make; so it is loaded the
// first time one is sent. Uses Qt alone, none of the program's code.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include <functional>

extern "C" {

// Posts `body` (JSON) to `url`; `done` is called once, on `owner`'s thread, with the HTTP status
// (-1 when no answer came) and the reply's error text. Nothing is called once `owner` is gone.
Q_DECL_EXPORT void cuebrowPostJson(QObject *owner, const QUrl &url, const QByteArray &body,
                                   int timeoutMs,
                                   const std::function<void(int, const QString &)> &done)
{
    auto *network =
        owner->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!network)
        network = new QNetworkAccessManager(owner);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, done] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        done(status.isValid() ? status.toInt() : -1, reply->errorString());
    });
}
}
