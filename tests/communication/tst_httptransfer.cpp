// The HTTP transfer against a local server: only the schemes asked for, no
// body read behind a status other than 200, no redirect followed, the header
// block capped, a proxy's refused tunnel reported as its status, an abort
// from a slot closes the connection at once, time limits held while the owner
// is busy, a slow owner holds little however small the pieces, the body
// handed over in batches, a thread that sleeps while nothing comes, a
// transfer without a thread fails, and the header block read line by line
// (lines that are no header refused).

#include "communication/curlglobal.h"
#include "communication/curlglobal_p.h"
#include "communication/httptransfer.h"
#include "communication/httptransfer_p.h"
#include "httpserverfixture.h"
#include "loopprobe.h"

#include <curl/curl.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the heap in use (its header is not shipped with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "waits.h"

namespace {

// Heap bytes in use by this process now.
qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The calling thread's voluntary context switches so far.
long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

} // namespace

// The header block's cap, as the README promises it.
constexpr int HeaderCap = 8 * 1024;

class TestHttpTransfer : public QObject
{
    Q_OBJECT

private slots:
    // A transfer runs only on a libcurl that took the program's set-up (a
    // test program's, before main): where curl_global_init failed, every
    // transfer fails with the unknown error once start() has returned, and
    // nothing reaches the server.
    void transfersNeedLibcurlSetUp_data()
    {
        QTest::addColumn<int>("setUp");
        QTest::newRow("set up") << int(CURLE_OK);
        QTest::newRow("set-up failed") << int(CURLE_FAILED_INIT);
        QTest::newRow("set-up out of memory") << int(CURLE_OUT_OF_MEMORY);
    }
    void transfersNeedLibcurlSetUp()
    {
        QFETCH(int, setUp);
        QVERIFY(isCurlInitialised());
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.serve("/x", "body");
        HttpTransfer transfer;
        QByteArray received;
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) { received += b; });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        curlglobaltesting::takeSetUpResult(setUp);
        const bool started = transfer.start(QUrl(server.url("/x")), {"http"});
        curlglobaltesting::takeSetUpResult(CURLE_OK);
        QVERIFY(started);
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        if (setUp == CURLE_OK) {
            QCOMPARE(transfer.failure(), HttpTransfer::Failure::None);
            QCOMPARE(received, QByteArray("body"));
            QCOMPARE(server.requests(), QStringList{"/x"});
            return;
        }
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Other);
        QVERIFY2(transfer.errorString().contains("libcurl"), qPrintable(transfer.errorString()));
        QCOMPARE(received, QByteArray());
        QCOMPARE(server.requests(), QStringList());
    }

    // Header blocks as libcurl hands them over, a line at a time: a status
    // line only as a block's first line, interim answers forgotten, a line
    // that is no header (folded, its name no token, in any block) marking the
    // answer and taken as neither header nor status, the block ending where
    // libcurl ends it, and values trimmed of spaces and tabs only.
    void headerBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<QByteArray>("transferEncoding");
        QTest::addColumn<QByteArray>("contentEncoding");
        QTest::addColumn<qint64>("length");
        QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n") << 200 << true << false
                               << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 5\n\n") << 200 << true
                                         << false << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("folded status line keeps the headers before it")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n HTTP/1.1 200 OK\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n")
            << 200 << true << true << QByteArray("gzip, chunked") << QByteArray() << qint64(-1);
        QTest::newRow("401 with a folded status line")
            << QByteArray("HTTP/1.1 401 X\r\n HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n") << 401 << true
            << true << QByteArray() << QByteArray() << qint64(99999999);
        QTest::newRow("status line inside the block")
            << QByteArray("HTTP/1.1 401 X\r\nHTTP/1.1 200 OK\r\n\r\n") << 401 << true << true << QByteArray()
            << QByteArray() << qint64(-1);
        QTest::newRow("coding on a continuation line")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n , gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray("identity") << qint64(-1);
        QTest::newRow("folded with a tab")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\tgzip\r\n\r\n") << 200 << true << true
            << QByteArray("chunked") << QByteArray() << qint64(-1);
        QTest::newRow("a line of spaces is no end")
            << QByteArray("HTTP/1.1 200 OK\r\n \r\nContent-Length: 5\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("a line from a carriage return on ends the block")
            << QByteArray("HTTP/1.1 200 OK\r\n\rContent-Length: 5\r\n") << 200 << true << false << QByteArray()
            << QByteArray() << qint64(-1);
        QTest::newRow("interim answers forgotten")
            << QByteArray("HTTP/1.1 100 Continue\r\nTransfer-Encoding: gzip\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
                          "Link: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n")
            << 200 << true << false << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("interim answer only") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << 100 << false << false
                                             << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("spaces and tabs around values")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: \t chunked \t\r\nContent-Length:  5 \r\n\r\n") << 200
            << true << false << QByteArray("chunked") << QByteArray() << qint64(5);
        QTest::newRow("vertical tabs are no space")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\v\r\nContent-Encoding: \videntity\r\n"
                          "Content-Length: 5\v\r\n\r\n")
            << 200 << true << false << QByteArray("chunked\v") << QByteArray("\videntity") << qint64(-1);
        // Names: token characters right before the colon, or no header.
        QTest::newRow("every token character in a name")
            << QByteArray("HTTP/1.1 200 OK\r\nX-!#$%&'*+.^_`|~09az: v\r\nCONTENT-length: 5\r\n\r\n") << 200 << true
            << false << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("form feed after a name")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding\f: gzip\r\nTransfer-Encoding: chunked\r\n\r\n") << 200
            << true << true << QByteArray("chunked") << QByteArray() << qint64(-1);
        QTest::newRow("vertical tab after a name")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding\v: gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("vertical tab before a name")
            << QByteArray("HTTP/1.1 200 OK\r\n\vContent-Encoding: gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("NUL in a name")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding") + '\0' + QByteArray(": gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("space before the colon")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding : gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("space inside a name")
            << QByteArray("HTTP/1.1 200 OK\r\nContent Encoding: gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("empty name") << QByteArray("HTTP/1.1 200 OK\r\n: gzip\r\nContent-Length: 5\r\n\r\n") << 200
                                    << true << true << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("no colon") << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding gzip\r\n\r\n") << 200 << true
                                  << true << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("byte above ASCII in a name")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding\xc2\xa0: gzip\r\n\r\n") << 200 << true << true
            << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("bad name in an interim answer")
            << QByteArray("HTTP/1.1 103 Early Hints\r\nLink\x01: </a>\r\n\r\nHTTP/1.1 200 OK\r\n"
                          "Content-Length: 5\r\n\r\n")
            << 200 << true << true << QByteArray() << QByteArray() << qint64(5);
        QTest::newRow("401 with a bad name")
            << QByteArray("HTTP/1.1 401 X\r\nContent-Length\v: 7\r\nContent-Length: 5\r\n\r\n") << 401 << true
            << true << QByteArray() << QByteArray() << qint64(5);
    }
    void headerBlocks()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, status);
        QFETCH(bool, complete);
        QFETCH(bool, malformed);
        QFETCH(QByteArray, transferEncoding);
        QFETCH(QByteArray, contentEncoding);
        QFETCH(qint64, length);
        HttpHead head;
        for (int at = 0; at < block.size();) {
            const int end = block.indexOf('\n', at);
            const int next = end < 0 ? block.size() : end + 1;
            QCOMPARE(head.take(block.constData() + at, size_t(next - at)) == HttpHead::Step::Complete,
                     complete && next == block.size());
            at = next;
        }
        QCOMPARE(head.status(), status);
        QCOMPARE(head.isComplete(), complete);
        QCOMPARE(head.isMalformed(), malformed);
        QCOMPARE(head.header("Transfer-Encoding"), transferEncoding);
        QCOMPARE(head.header("content-encoding"), contentEncoding);
        QCOMPARE(head.contentLength(), length);
        QCOMPARE(HttpHead::isChunkedOnly(transferEncoding), transferEncoding.isEmpty() || transferEncoding == "chunked");
        QCOMPARE(HttpHead::isIdentity(contentEncoding), contentEncoding.isEmpty() || contentEncoding == "identity");
    }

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
        QTest::newRow("endless header line") << "line" << 0 << int(HttpTransfer::Failure::Protocol);
        QTest::newRow("header block at the cap") << "cap" << 200 << int(HttpTransfer::Failure::None);
        QTest::newRow("header block past the cap") << "past cap" << 0 << int(HttpTransfer::Failure::Protocol);
        QTest::newRow("truncated") << "truncated" << 200 << int(HttpTransfer::Failure::Lost);
        QTest::newRow("200 with a folded line") << "folded" << 200 << int(HttpTransfer::Failure::Malformed);
        QTest::newRow("401 with a folded status line")
            << "flood401folded" << 401 << int(HttpTransfer::Failure::Status);
        QTest::newRow("200 with a control byte in a name") << "badname" << 200 << int(HttpTransfer::Failure::Malformed);
        QTest::newRow("401 with a control byte in a name")
            << "flood401badname" << 401 << int(HttpTransfer::Failure::Status);
        QTest::newRow("headers cut off by the end") << "cut" << 0 << int(HttpTransfer::Failure::Protocol);
        QTest::newRow("headers with a length cut off by the end")
            << "cut length" << 0 << int(HttpTransfer::Failure::Protocol);
        QTest::newRow("interim answer cut off by the end") << "cut interim" << 0 << int(HttpTransfer::Failure::Protocol);
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(int, failure);
        HttpServerFixture server;
        QVERIFY(server.listen());
        const QByteArray body = QByteArray("0123456789").repeated(50000);
        const QByteArray folded = "Transfer-Encoding: gzip\r\n HTTP/1.1 200 OK\r\n";
        const QByteArray badName = "Content-Encoding\v: gzip\r\n";
        if (kind == "ok")
            server.serve("/x", body);
        else if (kind == "folded")
            server.serve("/x", body, HttpServerFixture::Mode::Normal, {}, folded);
        else if (kind == "badname")
            server.serve("/x", body, HttpServerFixture::Mode::Normal, {}, badName);
        else if (kind.startsWith("flood"))
            server.flood("/x", kind.mid(5, 3).toInt(),
                         kind.endsWith("folded") ? folded : kind.endsWith("badname") ? badName : QByteArray());
        else if (kind == "cut")
            server.raw("/x", "HTTP/1.1 200 OK\r\nX-Note: a\r\n");
        else if (kind == "cut length")
            server.raw("/x", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
        else if (kind == "cut interim")
            server.raw("/x", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n");
        else if (kind == "404")
            server.fail("/x", 404);
        else if (kind == "302")
            server.redirect("/x", server.url("/elsewhere"));
        else if (kind == "headers")
            server.endlessHeaders("/x", true);
        else if (kind == "line")
            server.endlessHeaderLine("/x");
        else if (kind == "cap" || kind == "past cap")
            server.headerBlock("/x", HeaderCap + (kind == "cap" ? 0 : 1), body);
        else
            server.serve("/x", body, HttpServerFixture::Mode::Truncated);
        server.serve("/elsewhere", body);

        HttpTransfer transfer;
        QByteArray received;
        int headers = 0;
        connect(&transfer, &HttpTransfer::headersReceived, this, [&] { ++headers; });
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) {
            received += b;
            // A body without end read: failed below, without holding it all.
            if (received.size() > 4 * body.size())
                transfer.abort();
        });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}, {"Accept-Encoding: identity"}));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(int(transfer.failure()), failure);
        QCOMPARE(transfer.status(), status);
        // A refused header block is not announced.
        QCOMPARE(headers, status == 0 || failure == int(HttpTransfer::Failure::Malformed) ? 0 : 1);
        QVERIFY(!transfer.isRunning());
        if (kind == "ok" || kind == "cap") {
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

    // Answers cut anywhere before their header block ends, closed or reset,
    // end as no answer (the server was reached), one cut inside its body as
    // lost; a header line libcurl itself refuses (a NUL, no colon, a bad
    // length) leaves an error status told as itself and refuses any other
    // answer as malformed. Nothing is announced before the end.
    void cutAndRefusedAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failure");
        const int protocol = int(HttpTransfer::Failure::Protocol);
        const struct
        {
            const char* name;
            QByteArray answer;
            int status;
            int failure;
        } cuts[] = {
            { "nothing", QByteArray(), 0, protocol },
            { "a status line cut", "HTTP/1.1 20", 0, protocol },
            { "a status line without its end", "HTTP/1.1 200 OK", 0, protocol },
            { "after the status line", "HTTP/1.1 404 X\r\n", 0, protocol },
            { "inside a header line", "HTTP/1.1 200 OK\r\nX-A: b", 0, protocol },
            { "inside an interim block", "HTTP/1.1 103 X\r\nLink: </a>\r\n", 0, protocol },
            { "after an interim block", "HTTP/1.1 100 Continue\r\n\r\n", 0, protocol },
            { "a status line cut after an interim block", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 2", 0, protocol },
            { "inside the body", "HTTP/1.1 200 X\r\nContent-Length: 20\r\n\r\nab", 200,
              int(HttpTransfer::Failure::Lost) },
        };
        for (const auto& cut : cuts) {
            for (const bool reset : { false, true }) {
                QTest::addRow("%s, %s", cut.name, reset ? "reset" : "closed")
                    << cut.answer << reset << cut.status << cut.failure;
            }
        }
        const QByteArray nul = QByteArray("Content-Encoding") + '\0' + ": gzip\r\n";
        const QByteArray noColon = "Content-Encoding gzip\r\n";
        const QByteArray tail = "Content-Length: 2\r\n\r\nab";
        const int status = int(HttpTransfer::Failure::Status);
        const int malformed = int(HttpTransfer::Failure::Malformed);
        QTest::newRow("404 with a NUL in a name") << "HTTP/1.1 404 X\r\n" + nul + tail << false << 404 << status;
        QTest::newRow("404 with a line without a colon") << "HTTP/1.1 404 X\r\n" + noColon + tail << false << 404 << status;
        QTest::newRow("301 with a line without a colon") << "HTTP/1.1 301 X\r\n" + noColon + tail << false << 301 << status;
        QTest::newRow("401 with a NUL in a name") << "HTTP/1.1 401 X\r\n" + nul + tail << false << 401 << status;
        QTest::newRow("404 with a length that is no number")
            << QByteArray("HTTP/1.1 404 X\r\nContent-Length: x\r\n\r\nab") << false << 404 << status;
        QTest::newRow("200 with a NUL in a name") << "HTTP/1.1 200 X\r\n" + nul + tail << false << 0 << malformed;
        QTest::newRow("200 with a line without a colon") << "HTTP/1.1 200 X\r\n" + noColon + tail << false << 0 << malformed;
        QTest::newRow("NUL in an interim block, then 404")
            << "HTTP/1.1 103 X\r\n" + nul + "\r\nHTTP/1.1 404 X\r\n" + tail << false << 0 << malformed;
        QTest::newRow("no colon in an interim block, then 200")
            << "HTTP/1.1 100 X\r\n" + noColon + "\r\nHTTP/1.1 200 X\r\n" + tail << false << 0 << malformed;
        QTest::newRow("NUL in the status line")
            << QByteArray("HTTP/1.1 404") + '\0' + " X\r\n" + tail << false << 0 << protocol;
    }
    void cutAndRefusedAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reset);
        QFETCH(int, status);
        QFETCH(int, failure);
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.raw("/x", answer, reset);
        HttpTransfer transfer;
        int announced = 0;
        connect(&transfer, &HttpTransfer::headersReceived, this, [&] { ++announced; });
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&] { ++announced; });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY2(int(transfer.failure()) == failure, qPrintable(transfer.errorString()));
        QCOMPARE(transfer.status(), status);
        if (status != 200)
            QCOMPARE(announced, 0);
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

    // An https address behind a proxy that answers the tunnel request with
    // 407 and a body without end (behind a huge length, or chunked), flooded
    // from a thread of its own: the transfer ends at once with the proxy's
    // status, the proxy sees its connection closed, and this thread's event
    // loop is never held meanwhile.
    void refusedTunnel_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length") << false;
        QTest::newRow("chunked") << true;
    }
    void refusedTunnel()
    {
        QFETCH(bool, chunked);
        HttpServerFixture proxy;
        QVERIFY(proxy.listen());
        // Not a loopback name: the proxy is asked for it.
        proxy.refuseTunnel("127.0.0.2:9", chunked);
        const HttpsProxySetting viaProxy(proxy.hostAndPort());
        testsupport::LoopProbe loop(50);
        HttpTransfer transfer;
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl("https://127.0.0.2:9/x"), {"https"}));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Status);
        QCOMPARE(transfer.status(), 407);
        QCOMPARE(proxy.requests(), QStringList{"127.0.0.2:9"});
        QTRY_COMPARE(proxy.openConnections(), 0);
        QVERIFY2(loop.longestMs() < 1000, qPrintable(QStringLiteral("loop held %1 ms").arg(loop.longestMs())));
    }

    // Started again from one of its own signals: refused, and the running
    // transfer goes on to its end untouched.
    void startInsideItsSignalIsRefused()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        const QByteArray body = QByteArray("abc").repeated(10000);
        server.serve("/x", body);
        HttpTransfer transfer;
        bool restarted = true;
        QByteArray received;
        connect(&transfer, &HttpTransfer::headersReceived, this,
                [&] { restarted = transfer.start(QUrl(server.url("/x")), {"http"}); });
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) { received += b; });
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!restarted);
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::None);
        QCOMPARE(received, body);
        QCOMPARE(server.requests(), QStringList{"/x"});
    }

    // The time limits are held by the transfer's own thread: they end the
    // transfer while the owner's thread is busy, the connection closed before
    // the owner handles a single event, and the owner then hears of the end.
    void timeLimitsHoldWhileTheOwnerIsBusy_data()
    {
        QTest::addColumn<bool>("headers");
        QTest::newRow("headers trickled") << true;
        QTest::newRow("body without end") << false;
    }
    void timeLimitsHoldWhileTheOwnerIsBusy()
    {
        QFETCH(bool, headers);
        HttpServerFixture server;
        QVERIFY(server.listen());
        if (headers)
            server.endlessHeaders("/x", false);
        else
            server.flood("/x", 200);
        HttpTransfer transfer;
        transfer.setTimeLimits(headers ? 300 : 0, headers ? 0 : 300);
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        // The server answers before the owner turns busy.
        QTRY_COMPARE(server.requests(), QStringList{"/x"});
        QThread::msleep(1000);
        QCOMPARE(server.closedByClient(), 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Deadline);
        QVERIFY2(transfer.errorString().contains("300 ms"), qPrintable(transfer.errorString()));
        QTRY_VERIFY2_WITH_TIMEOUT(server.openConnections() == 0, "the connection is still open",
                                  testsupport::scaledWaitMs(3000));
    }

    // A server that takes the request and never answers: the transfer's
    // thread sleeps until the headers' time limit ends the transfer, woken
    // neither every few milliseconds nor for a batch with nothing in it.
    void silentServerLeavesTheThreadAsleep()
    {
        // The system accepts the connection; nothing here ever answers it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HttpTransfer transfer;
        constexpr int HeadersMs = 2000;
        transfer.setTimeLimits(HeadersMs, 0);
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        const quint64 before = httptransfertesting::loopTurns();
        QVERIFY(transfer.start(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort())), {"http"}));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, testsupport::WaitMs);
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Deadline);
        // Connecting, sending the request, a turn a second at most while
        // nothing comes, the end: a handful. Every 20 ms it would be a hundred.
        const quint64 turns = httptransfertesting::loopTurns() - before;
        QVERIFY2(turns < 20, qPrintable(QStringLiteral("%1 turns").arg(turns)));
    }

    // Deleted while its thread takes a body sent as fast as it is read: the
    // destructor returns at once and the server sees the connection closed.
    void deletedWhileRunning()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.flood("/x", 200);
        auto* transfer = new HttpTransfer;
        qint64 received = 0;
        connect(transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) { received += b.size(); });
        QVERIFY(transfer->start(QUrl(server.url("/x")), {"http"}));
        QTRY_VERIFY(received > 4 * 1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        delete transfer;
        QVERIFY2(clock.elapsed() < testsupport::scaledWaitMs(1000), qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QTRY_VERIFY2_WITH_TIMEOUT(server.openConnections() == 0, "the connection is still open",
                                  testsupport::scaledWaitMs(3000));
    }

    // A body sent as one-byte chunks while the owner is busy: what waits for
    // the owner costs no more than the bound however small the pieces, the
    // transfer pauses there, and it goes on once the owner takes the body.
    void tinyPiecesCostNoMoreThanTheBound()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.tinyChunks("/x");
        HttpTransfer transfer;
        qint64 received = 0;
        qint64 growth = -1;
        int batches = 0;
        int largestBatch = 0;
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) {
            ++batches;
            largestBatch = qMax(largestBatch, int(b.size()));
            received += b.size();
            if (growth >= 0)
                return;
            // Busy until the server can send no more: the transfer paused.
            const qint64 before = liveHeapBytes();
            QElapsedTimer busy;
            busy.start();
            QElapsedTimer still;
            still.start();
            qint64 sent = server.bytesSent();
            while (still.elapsed() < 300 && busy.elapsed() < testsupport::WaitMs) {
                QThread::msleep(10);
                if (server.bytesSent() != sent) {
                    sent = server.bytesSent();
                    still.restart();
                }
            }
            growth = liveHeapBytes() - before;
        });
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        QTRY_VERIFY(growth >= 0);
        QVERIFY2(growth < 2 * HttpTransfer::PendingBodyBytes, qPrintable(QStringLiteral("%1 bytes").arg(growth)));
        const qint64 taken = received;
        QTRY_VERIFY(received > taken + 2 * HttpTransfer::PendingBodyBytes);
        QVERIFY2(largestBatch <= HttpTransfer::PendingBodyBytes, qPrintable(QString::number(largestBatch)));
        QVERIFY2(batches < received / 1000, qPrintable(QStringLiteral("%1 batches").arg(batches)));
        transfer.abort();
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // A fast download wakes its owner once per batch, not once per piece:
    // 50 MB cost the owner's thread a few hundred waits at most.
    void downloadWakesTheOwnerPerBatch()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.flood("/x", 200);
        HttpTransfer transfer;
        constexpr qint64 Wanted = 50 * 1000 * 1000;
        qint64 received = 0;
        QEventLoop loop;
        int batches = 0;
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) {
            ++batches;
            received += b.size();
            if (received >= Wanted)
                loop.quit();
        });
        connect(&transfer, &HttpTransfer::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(testsupport::WaitMs, &loop, &QEventLoop::quit);
        const long before = voluntarySwitches();
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        loop.exec();
        const long switches = voluntarySwitches() - before;
        QVERIFY2(received >= Wanted, qPrintable(QStringLiteral("%1 bytes, %2").arg(received).arg(transfer.errorString())));
        // libcurl writes at most 16 KiB a piece: woken per piece, the owner
        // would wait once for every 16 KiB or so. A batch is 256 KiB where
        // the bytes come fast (a few hundred waits for 50 MB) and what 20 ms
        // brought where they come slowly, so a slow machine only makes it smaller.
        QVERIFY2(received / qMax(switches, 1L) >= 64 * 1024,
                 qPrintable(QStringLiteral("%1 waits %2 batches").arg(switches).arg(batches)));
        transfer.abort();
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // No thread to be had: the transfer fails with a message once start() has
    // returned, and nothing reaches the server.
    void noThreadFailsTheTransfer()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        server.serve("/x", "body");
        HttpTransfer transfer;
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        httptransfertesting::refuseThreads(true);
        const bool started = transfer.start(QUrl(server.url("/x")), {"http"});
        httptransfertesting::refuseThreads(false);
        QVERIFY(started);
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(transfer.failure(), HttpTransfer::Failure::Other);
        QVERIFY2(transfer.errorString().contains("thread"), qPrintable(transfer.errorString()));
        QVERIFY(!transfer.isRunning());
        QCOMPARE(server.requests(), QStringList());
    }

    // An owner slower than the network: the transfer pauses while the
    // pieces it was handed wait, so the server gets only as far as that and
    // the socket buffers allow; once the owner takes them, the body flows on.
    void slowOwnerPausesTheTransfer()
    {
        HttpServerFixture server;
        QVERIFY(server.listen());
        // Written from a thread of its own, so it goes on while this one is busy.
        server.flood("/x", 200);
        HttpTransfer transfer;
        qint64 received = 0;
        qint64 sentWhileHeld = -1;
        connect(&transfer, &HttpTransfer::bodyReceived, this, [&](const QByteArray& b) {
            if (received == 0) {
                // The owner's thread is busy for a second.
                QThread::msleep(1000);
                sentWhileHeld = server.bytesSent();
            }
            received += b.size();
        });
        QVERIFY(transfer.start(QUrl(server.url("/x")), {"http"}));
        QTRY_VERIFY(received > 16 * 1024 * 1024);
        transfer.abort();
        QVERIFY2(sentWhileHeld < 24 * 1024 * 1024, qPrintable(QString::number(sentWhileHeld)));
        QTRY_COMPARE(server.openConnections(), 0);
    }
};

QTEST_MAIN(TestHttpTransfer)
#include "tst_httptransfer.moc"
