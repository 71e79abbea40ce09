// The HTTP transfer against a local server: only the schemes asked for, no
// body read behind a status other than 200, no redirect followed, the header
// block capped, and an abort from a slot closes the connection at once.

#include "communication/httptransfer.h"
#include "httpserverfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include "waits.h"

class TestHttpTransfer : public QObject
{
    Q_OBJECT

private slots:
    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("schemes");
        QTest::newRow("ftp") << "ftp://%1/x" << QStringList{"http"};
        QTest::newRow("file") << "file:///etc/passwd" << QStringList{"http"};
        QTest::newRow("https where only http") << "https://%1/x" << QStringList{"http"};
        QTest::newRow("gopher") << "gopher://%1/x" << QStringList{"http", "https"};
        QTest::newRow("no host") << "http:///x" << QStringList{"http"};
    }
    void refusedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, schemes);
        HttpServerFixture server;
        QVERIFY(server.listen());
        HttpTransfer transfer;
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(!transfer.start(QUrl(address.arg(server.hostAndPort())), schemes));
        QVERIFY(!transfer.isRunning());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(server.openConnections(), 0);
        QCOMPARE(server.requests(), QStringList());
    }

    // How each answer ends: its status, its failure, the body bytes taken.
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failure");
        QTest::newRow("200") << "ok" << 200 << int(HttpTransfer::Failure::None);
        QTest::newRow("401 flood") << "flood401" << 401 << int(HttpTransfer::Failure::Status);
        QTest::newRow("407 flood") << "flood407" << 407 << int(HttpTransfer::Failure::Status);
        QTest::newRow("404 page") << "404" << 404 << int(HttpTransfer::Failure::Status);
        QTest::newRow("redirect") << "302" << 302 << int(HttpTransfer::Failure::Status);
        QTest::newRow("header flood") << "headers" << 0 << int(HttpTransfer::Failure::Protocol);
        QTest::newRow("truncated") << "truncated" << 200 << int(HttpTransfer::Failure::Lost);
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(int, failure);
        HttpServerFixture server;
        QVERIFY(server.listen());
        const QByteArray body = QByteArray("0123456789").repeated(50000);
        if (kind == "ok")
            server.serve("/x", body);
        else if (kind.startsWith("flood"))
            server.flood("/x", kind.mid(5).toInt());
        else if (kind == "404")
            server.fail("/x", 404);
        else if (kind == "302")
            server.redirect("/x", server.url("/elsewhere"));
        else if (kind == "headers")
            server.endlessHeaders("/x", true);
        else
            server.serve("/x", body, HttpServerFixture::Mode::Truncated);
        server.serve("/elsewhere", body);

        HttpTransfer transfer;
        QByteArray received;
        int headers = 0;
        connect(&transfer, &HttpTransfer::headersReceived, this, [&] { ++headers; });
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) { received += b; });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}, {"Accept-Encoding: identity"}));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(int(transfer.failure()), failure);
        QCOMPARE(transfer.status(), status);
        QCOMPARE(headers, status == 0 ? 0 : 1);
        QVERIFY(!transfer.isRunning());
        if (kind == "ok") {
            QCOMPARE(received, body);
            QCOMPARE(transfer.contentLength(), qint64(body.size()));
        } else if (kind == "truncated") {
            QCOMPARE(received, body.left(body.size() / 2));
        } else {
            QCOMPARE(received, QByteArray());
        }
        QCOMPARE(server.requests(), QStringList{"/x"});
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // Ended from its own slot while bytes arrive: nothing more is announced
    // and the server sees the connection closed.
    void abortFromASlot()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.endless("/x", 200, QByteArray(65536, 'x'));
        HttpTransfer transfer;
        int pieces = 0;
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&] {
            ++pieces;
            transfer.abort();
        });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        QTRY_COMPARE(pieces, 1);
        QTRY_COMPARE(server.openConnections(), 0);
        QVERIFY(!transfer.isRunning());
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Aborted);
        QCOMPARE(pieces, 1);
        QCOMPARE(finished.count(), 0);
    }
};

QTEST_MAIN(TestHttpTransfer)
#include "tst_httptransfer.moc"
