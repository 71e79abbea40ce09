/*
 * Runs one update check or download at a time over HTTP for one kind of device. A catalogue is
 * fetched, capped in size, inflated if compressed and parsed, and its newest valid entry is
 * chosen. An image is streamed into a temporary file in the cache, checked for size and digest,
 * then renamed into place. Public calls only emit queued signals whose slots do the work later.
 * Each request ends in finishCatalogue, finishImage or failRequest, all of which reach endRequest.
 * Three timers watch a request: a progress throttle, a silence watchdog and a periodic rate check
 * on images. Variant flags choose the order and extent of announcements.
 */
#include "fwupdate/updateengine.h"
#include "fwupdate/versionorder.h"

#include "base/constants.h"
#include "base/persistency.h"
#include "communication/httptransfer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <zlib.h>

namespace {
const QString kConnectFailed = QStringLiteral(
    "Failed to connect to update server. Please check your internet connection and try again.");
const QString kTimedOut = QStringLiteral("The connection timed out. Please check your internet connection and try again.");
const QString kCanceled = QStringLiteral("The operation was canceled.");
const QString kTemporary = QStringLiteral(
    "The server is temporarily unable to handle the request at this time. Please try again after sometime.");
const QString kProxyAuth =
    QStringLiteral("Proxy authentication failed. Please disable the firewall or connect to an open network.");
const QString kNotFound =
    QStringLiteral("The content requested was not found in the remote server. Please contact customer care.");
const QString kUnknown = QStringLiteral("Unknown network error. Please check your internet connection and try again.");
const QString kParseFailed = QStringLiteral("Failed to parse the server xml file.");
const QString kConnectionLost =
    QStringLiteral("Internet Connection lost. Please check your internet connection and try again.");
const QString kDamaged = QStringLiteral("The downloaded update is incomplete or damaged. Please try again.");
const QString kRedirected = QStringLiteral("The update server answered with a redirect to another address, "
                                           "which is not followed. Please contact customer care.");
const QString kTemporarySuffix = UpdateCache::temporarySuffix();
const QString kBrand = QStringLiteral("Velmor");

// Groups transport errors into a few user messages. Any code not listed, unknown network errors
// included, gives the generic unknown message.
QString messageFor(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return kConnectFailed;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return kTimedOut;
    case QNetworkReply::OperationCanceledError:
        return kCanceled;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
        return kTemporary;
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
        return kProxyAuth;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
        return kNotFound;
    default:
        return kUnknown;
    }
}

// The error an answer's status stands for.
QNetworkReply::NetworkError errorForStatus(int status)
{
    // 418 is grouped with 400. Unlisted statuses split at 500: for example, 502 gives
    // UnknownServerError while 402 or 429 gives UnknownContentError, and both reach the unknown
    // message in messageFor.
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The error a failed transfer stands for.
QNetworkReply::NetworkError errorFor(const HttpTransfer* transfer)
{
    // Deadline and Malformed fall to the default here, but onFinished handles both before it ever
    // calls this.
    switch (transfer->failure()) {
    case HttpTransfer::Failure::None:
        return QNetworkReply::NoError;
    case HttpTransfer::Failure::Connect:
        return QNetworkReply::ConnectionRefusedError;
    case HttpTransfer::Failure::Timeout:
        return QNetworkReply::TimeoutError;
    case HttpTransfer::Failure::Status:
        return errorForStatus(transfer->status());
    case HttpTransfer::Failure::Protocol:
        return QNetworkReply::ProtocolFailure;
    case HttpTransfer::Failure::Lost:
        return QNetworkReply::RemoteHostClosedError;
    case HttpTransfer::Failure::Aborted:
        return QNetworkReply::OperationCanceledError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The largest image of each kind, in bytes.
constexpr struct
{
    UpdateVariant::Kind kind;
    qint64 bytes;
} kImageLimits[] = {
    { UpdateVariant::Kind::ProcessorFirmware, qint64(256) * 1024 * 1024 },
    { UpdateVariant::Kind::ControllerFirmware, qint64(16) * 1024 * 1024 },
    { UpdateVariant::Kind::Application, qint64(512) * 1024 * 1024 },
};

} // namespace

// Inflates a gzip or zlib body piece by piece, never more than the room left.
class Inflater
{
public:
    Inflater()
    {
        // Default allocators are used. 15 + 32 asks zlib for the largest window with automatic
        // detection of a gzip or zlib header. A failed init leaves m_ok false, so every later
        // inflate call fails.
        m_stream.zalloc = Z_NULL;
        m_stream.zfree = Z_NULL;
        m_stream.opaque = Z_NULL;
        m_ok = inflateInit2(&m_stream, 15 + 32) == Z_OK;
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Appends the inflated bytes to out; false on a damaged stream or when
    // out would grow past limit.
    bool inflate(const QByteArray& in, QByteArray* out, qint64 limit)
    {
        if (!m_ok)
            return false;
        // zlib only reads the input bytes; the casts just fit its non-const pointer type.
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        m_stream.avail_in = uInt(in.size());
        char piece[16384];
        // Runs until the input is used up or the stream has ended. Bytes after the stream's end
        // are left unread and never appended.
        while (m_stream.avail_in > 0 && !m_ended) {
            m_stream.next_out = reinterpret_cast<Bytef*>(piece);
            m_stream.avail_out = sizeof piece;
            const int result = ::inflate(&m_stream, Z_NO_FLUSH);
            // Z_BUF_ERROR means no progress was possible this round, not damage, so it is not
            // treated as fatal.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            const int produced = int(sizeof piece - m_stream.avail_out);
            // Each piece is checked before it is appended, so out never passes limit. For example,
            // with 1,040,000 bytes held, a 16,384-byte piece would make 1,056,384, which is over a
            // 1,048,576 limit, so the call fails.
            if (out->size() + produced > limit)
                return false;
            out->append(piece, produced);
            m_ended = result == Z_STREAM_END;
            // Without this break, a stream that cannot progress would loop forever on the same
            // input.
            if (result == Z_BUF_ERROR && produced == 0)
                break;
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
};

qint64 UpdateEngine::maxImageBytes(UpdateVariant::Kind kind)
{
    // A linear scan of the table. A kind without a row gets 0, and setImageLimit maps any
    // non-positive request back to this value.
    for (const auto& limit : kImageLimits) {
        if (limit.kind == kind)
            return limit.bytes;
    }
    return 0;
}

UpdateEngine::~UpdateEngine() = default;

UpdateEngine::UpdateEngine(UpdateVariant variant, QObject* parent)
    : QObject(parent)
    , m_variant(std::move(variant))
    , m_cache(m_variant.cacheFolder, m_variant.fileSuffix, maxImageBytes(m_variant.kind))
    , m_validationMode(m_variant.validationAtStart)
{
    // Each timer made here is single-shot and owned by the engine, and it calls its slot once per
    // start.
    const auto singleShot = [this](void (UpdateEngine::*slot)()) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, slot);
        return timer;
    };
    // m_progressTimer flushes a held-back progress value. m_noProgressTimer ends a request that
    // received nothing in time. m_rateTimer repeats while an image downloads.
    m_progressTimer = singleShot(&UpdateEngine::announceProgress);
    m_noProgressTimer = singleShot(&UpdateEngine::onNetworkLost);
    m_rateTimer = new QTimer(this);
    connect(m_rateTimer, &QTimer::timeout, this, &UpdateEngine::onRateCheck);
    // Queued, so checkForUpdate, downLoadUpdate and cancelDownload return at once, and the work
    // runs on a later turn of the event loop.
    connect(this, &UpdateEngine::requestCheckForUpdate, this, &UpdateEngine::onRequestCheckForUpdate,
            Qt::QueuedConnection);
    connect(this, &UpdateEngine::requestDownloadUpdate, this, &UpdateEngine::onRequestDownloadUpdate,
            Qt::QueuedConnection);
    connect(this, &UpdateEngine::requestCancelDownload, this, &UpdateEngine::onRequestCancelDownload,
            Qt::QueuedConnection);
    connect(this, &UpdateEngine::checkCachedVersion, this, &UpdateEngine::onCheckForCachedVersion,
            Qt::QueuedConnection);
}

QString UpdateEngine::cacheDirectory() const
{
    return m_cache.directory();
}

bool UpdateEngine::openCache(BoundedFolder* folder, bool create) const
{
    return m_cache.open(folder, create);
}

QString UpdateEngine::imageFilePath() const
{
    // Empty when no image is named, rather than the path of the folder itself.
    return m_imageName.isEmpty() ? QString() : cacheDirectory() + QLatin1Char('/') + m_imageName;
}

QString UpdateEngine::catalogueUrl() const
{
    // The host is read fresh on each call. The catalogue path follows the validation mode, so
    // switching the mode changes the address of the next check.
    const QString host = Persistency().value(UPDATE_HOST, DEFAULT_UPDATE_HOST).toString().trimmed();
    return QStringLiteral("http://") + host
           + (m_validationMode ? m_variant.validationCatalogue : m_variant.productionCatalogue);
}

void UpdateEngine::setUpdateState(UpdateState state)
{
    // Emits on every call, even when the state is unchanged.
    m_updateState = state;
    emit updateStateChanged(state);
}

void UpdateEngine::setValidatationMode(bool mode)
{
    if (mode == m_validationMode)
        return;
    m_validationMode = mode;
    // Results from the other catalogue no longer apply, so the state goes back to CheckForUpdate
    // before the mode change is announced.
    setUpdateState(CheckForUpdate);
    emit validationModeChanged(mode);
}

void UpdateEngine::setIsIdle(bool idle)
{
    if (idle == m_isIdle)
        return;
    m_isIdle = idle;
    emit isIdleChanged(idle);
}

void UpdateEngine::setInstallerInfo(const QString& installerInfo)
{
    m_installerInfo = installerInfo;
    emit installerInfoChanged(installerInfo);
}

void UpdateEngine::setDownloadInProgress(bool inProgress)
{
    m_downloadInProgress = inProgress;
    emit downloadInProgressChanged(inProgress);
}

void UpdateEngine::setProgress(float progress)
{
    m_progress = progress;
    emit progressChanged(progress);
}

void UpdateEngine::emitVersion()
{
    emit latestVersionChanged(m_latestVersion);
    emit latestVersionWithUrl(m_latestVersion, m_imageUrl);
}

bool UpdateEngine::isFirstGreaterThanSecond(const QString& newVersion, const QString& oldVersion)
{
    return isNewerVersion(newVersion, oldVersion);
}

bool UpdateEngine::isPlainVersion(const QString& version)
{
    return ::isPlainVersion(version);
}

void UpdateEngine::checkForUpdate()
{
    // With busyGuard, a second check is ignored until endRequest or resetEngine clears m_busy.
    // Without it, each call starts a new check, which drops the running transfer.
    if (m_variant.busyGuard && m_busy)
        return;
    setIsIdle(false);
    m_busy = true;
    setUpdateState(CheckingForUpdate);
    emit requestCheckForUpdate();
}

void UpdateEngine::downLoadUpdate()
{
    setIsIdle(false);
    emit requestDownloadUpdate();
}

void UpdateEngine::cancelDownload()
{
    emit requestCancelDownload();
}

void UpdateEngine::dropTemporary()
{
    // Only a name still carrying the temporary suffix is removed, so an image already renamed by
    // finishImage survives a later failure.
    if (m_imageName.endsWith(kTemporarySuffix)) {
        m_downloadFolder.remove(m_imageName);
        m_imageName.clear();
    }
    m_downloadFolder.close();
}

HttpTransfer* UpdateEngine::currentSender() const
{
    // Null when the signal came from anything other than the current transfer, so late signals
    // from a transfer already replaced or dropped are ignored.
    auto* transfer = qobject_cast<HttpTransfer*>(sender());
    return transfer && transfer == m_transfer ? transfer : nullptr;
}

bool UpdateEngine::startTransfer(const QUrl& url, const QStringList& schemes, TransferKind kind)
{
    // Any previous transfer is dropped first, so at most one runs; the counters below are then
    // reset for the new one.
    dropTransfer();
    auto* transfer = new HttpTransfer(this);
    // Held by the transfer's own thread, whatever this thread is doing.
    transfer->setTimeLimits(m_headersDeadlineMs, kind == TransferKind::Catalogue ? m_catalogueDeadlineMs : 0);
    // Asked for as it is: a compressed catalogue is inflated here, within the
    // limit, and a compressed image refused.
    if (!transfer->start(url, schemes, { QByteArrayLiteral("Accept-Encoding: identity") })) {
        qWarning() << "Update request not started:" << transfer->errorString();
        delete transfer;
        return false;
    }
    m_transfer = transfer;
    m_transferKind = kind;
    m_received = 0;
    // -1 means no length has been announced yet. checkHeaders sets it for an image, and while it
    // is not positive no progress is announced.
    m_expected = -1;
    m_inflater.reset();
    m_receivedAtCheck = 0;
    connect(transfer, &HttpTransfer::headersReceived, this, &UpdateEngine::onHeaders);
    connect(transfer, &HttpTransfer::bodyReceived, this, &UpdateEngine::onBody);
    connect(transfer, &HttpTransfer::finished, this, &UpdateEngine::onFinished);
    // Only images get the rate check; a catalogue is bounded by its deadline instead.
    if (kind == TransferKind::Image)
        m_rateTimer->start(m_imageRatePeriodMs);
    return true;
}

void UpdateEngine::dropTransfer()
{
    if (!m_transfer)
        return;
    // m_transfer is cleared first, so currentSender rejects anything the transfer still reports,
    // and its signals to this engine are cut. deleteLater defers the deletion, because this can
    // run inside a slot of that same transfer.
    HttpTransfer* transfer = m_transfer;
    m_transfer = nullptr;
    m_rateTimer->stop();
    transfer->disconnect(this);
    // Nothing more arrives; the transfer's thread closes the connection at once.
    transfer->abort();
    transfer->deleteLater();
}

void UpdateEngine::onRequestCheckForUpdate()
{
    // Leftover temporary files from an earlier broken download are removed before a new check,
    // when the variant asks for it.
    if (m_variant.sweepTemporaries)
        m_cache.sweepTemporaries();
    // The value changes without a progressChanged signal.
    if (m_variant.silentProgressReset)
        m_progress = 0;
    // The watchdog covers the whole check: if no body piece arrives within m_noProgressTimeoutMs,
    // onNetworkLost ends the check.
    m_noProgressTimer->start(m_noProgressTimeoutMs);
    setIsIdle(false);
    m_imageUrl.clear();
    m_imageSha256.clear();
    m_catalogue.clear();

    // The host setting is a host name or address with an optional port, nothing else.
    static const QRegularExpression hostPattern(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:\\d{1,5})?$"));
    // For example, "node-2:8080" and a bracketed IPv6 literal with a port pass, while "user@node"
    // and "node/path" fail. The URL is also built in strict mode, so a malformed result is refused
    // as well.
    const QString host = Persistency().value(UPDATE_HOST, DEFAULT_UPDATE_HOST).toString().trimmed();
    const QUrl url(catalogueUrl(), QUrl::StrictMode);
    if (!hostPattern.match(host).hasMatch() || !url.isValid()) {
        qWarning() << "Update host setting is not a host name:" << catalogueUrl();
        failRequest(messageFor(QNetworkReply::HostNotFoundError));
        return;
    }
    // Only plain HTTP, whatever the host setting holds.
    if (!startTransfer(url, { QStringLiteral("http") }, TransferKind::Catalogue))
        failRequest(messageFor(QNetworkReply::HostNotFoundError));
}

void UpdateEngine::onRequestDownloadUpdate()
{
    // Each download's bar starts from nothing.
    m_progressTimer->stop();
    m_progressClock.start();
    setProgress(0);
    const QUrl url(m_imageUrl);
    // Both the version, which becomes the file name, and the image address must be sound before
    // anything on disk is touched.
    if (!isPlainVersion(m_latestVersion) || !url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        qWarning() << "No image to download for version" << m_latestVersion;
        failRequest(messageFor(QNetworkReply::ProtocolUnknownError));
        return;
    }
    m_noProgressTimer->start(m_noProgressTimeoutMs);
    m_imageFile.close();
    // For example, version 2.1 with suffix ".img" gives "2.1.img.tmp". Only finishImage drops the
    // temporary suffix, and only after every check has passed.
    m_imageName = m_latestVersion + m_variant.fileSuffix + kTemporarySuffix;
    // A new file only, in the folder opened once: never through a link left
    // in its place or at the folder.
    m_writeFailed = !openCache(&m_downloadFolder, true);
    if (!m_writeFailed) {
        // Any entry of that name is removed first, so create makes a new file rather than reusing
        // one left behind.
        m_downloadFolder.remove(m_imageName);
        m_writeFailed = !m_downloadFolder.create(m_imageName, &m_imageFile);
    }
    if (m_writeFailed) {
        qWarning() << "Cannot write" << imageFilePath() << m_imageFile.errorString();
        m_imageName.clear();
        m_downloadFolder.close();
        failRequest(kDamaged);
        return;
    }
    // The image's address comes from the catalogue: HTTP or HTTPS.
    if (!startTransfer(url, { QStringLiteral("http"), QStringLiteral("https") }, TransferKind::Image)) {
        failRequest(messageFor(QNetworkReply::ProtocolUnknownError));
        return;
    }
    setDownloadInProgress(true);
}

void UpdateEngine::onRequestCancelDownload()
{
    m_noProgressTimer->stop();
    // When no transfer runs, nothing is canceled and only the watchdog is stopped.
    if (!m_transfer)
        return;
    setDownloadInProgress(false);
    setUpdateState(CheckForUpdate);
    failRequest(kCanceled, Ending::Canceled);
}

void UpdateEngine::onHeaders()
{
    HttpTransfer* transfer = currentSender();
    if (!transfer)
        return;
    // Any other status ends the transfer by itself, its body unread.
    if (transfer->status() == 200)
        checkHeaders(transfer);
}

void UpdateEngine::checkHeaders(const HttpTransfer* transfer)
{
    // Each header's lines together, as one list.
    const QByteArray encoding = transfer->header("Content-Encoding");
    const QByteArray codings = transfer->header("Transfer-Encoding");
    const QByteArray lengths = transfer->header("Content-Length");
    // contentLength is negative both when no length is announced and when the announced values
    // disagree. The lengths header tells the two apart: for example, "100, 120" is refused, while
    // no header at all is accepted.
    const qint64 length = transfer->contentLength();
    const bool catalogue = m_transferKind == TransferKind::Catalogue;
    const qint64 limit = catalogue ? MaxCatalogueBytes : imageLimit();
    QString problem;
    // Lengths that differ leave the body's end unknown.
    if (length < 0 && !lengths.isEmpty())
        problem = QStringLiteral("announced the lengths %1").arg(QString::fromLatin1(lengths.left(40)));
    else if (length > limit)
        problem = QStringLiteral("announced %1 bytes, more than %2").arg(length).arg(limit);
    // libcurl removes chunking only: any other transfer coding stays in the body.
    else if (!HttpHead::isChunkedOnly(codings))
        problem = QStringLiteral("sent in the transfer coding %1").arg(QString::fromLatin1(codings.left(40)));
    // A compressed catalogue is inflated within its limit; an image is taken only as it is.
    else if (!catalogue && !HttpHead::isIdentity(encoding))
        problem = QStringLiteral("encoded as %1").arg(QString::fromLatin1(encoding.left(40)));
    if (!problem.isEmpty()) {
        refuseAnswer(problem);
        return;
    }
    // Once the checks pass, a compressed catalogue gets a fresh inflater, and an image records its
    // announced length for progress (-1 when none was announced).
    if (catalogue && !HttpHead::isIdentity(encoding))
        m_inflater = std::make_unique<Inflater>();
    if (!catalogue)
        m_expected = length;
}

void UpdateEngine::refuseAnswer(const QString& problem)
{
    const bool catalogue = m_transferKind == TransferKind::Catalogue;
    qWarning().noquote() << (catalogue ? "Update catalogue refused:" : "Downloaded image refused:") << problem;
    // The user sees a parse failure for a catalogue and a damaged download for an image, while the
    // log keeps the exact problem.
    failRequest(catalogue ? kParseFailed : kDamaged);
}

void UpdateEngine::onBody(const QByteArray& bytes)
{
    if (!currentSender())
        return;
    // Each piece restarts the silence watchdog, except for an image already at 100, whose watchdog
    // announceProgress has stopped while the engine waits for the finish.
    if (m_transferKind != TransferKind::Image || m_progress < 100.0f)
        m_noProgressTimer->start(m_noProgressTimeoutMs);
    if (m_transferKind == TransferKind::Image) {
        takeImageBytes(bytes);
    } else if (!takeCatalogueBytes(bytes)) {
        qWarning() << "Update catalogue refused: larger than" << MaxCatalogueBytes << "bytes or damaged";
        failRequest(kParseFailed);
    }
}

bool UpdateEngine::takeCatalogueBytes(const QByteArray& bytes)
{
    // Compressed bodies are capped on their inflated size and plain ones on their raw size, both
    // against MaxCatalogueBytes.
    if (m_inflater)
        return m_inflater->inflate(bytes, &m_catalogue, MaxCatalogueBytes);
    if (m_catalogue.size() + bytes.size() > MaxCatalogueBytes)
        return false;
    m_catalogue.append(bytes);
    return true;
}

void UpdateEngine::setImageLimit(qint64 bytes)
{
    // Zero or a negative value restores the value from the kind's table.
    m_cache.setImageLimit(bytes > 0 ? bytes : maxImageBytes(m_variant.kind));
}

qint64 UpdateEngine::imageLimit() const
{
    return m_cache.imageLimit();
}

bool UpdateEngine::takeImageBytes(const QByteArray& bytes)
{
    // The check comes before counting or writing, so no piece that would pass the limit reaches
    // the file.
    if (m_received + bytes.size() > imageLimit()) {
        qWarning() << "Downloaded image refused: more than" << imageLimit() << "bytes";
        failRequest(kDamaged);
        return false;
    }
    m_received += bytes.size();
    // A short write is only recorded here, and bytes keep being counted; finishImage turns the
    // recorded failure into a failed download.
    if (m_imageFile.write(bytes) != bytes.size())
        m_writeFailed = true;
    // Announced at most every ProgressIntervalMs, the last bytes at the end
    // of the interval, and at once when complete.
    if (m_expected <= 0)
        return true;
    // For example, a piece arriving 40 ms after the last announcement starts the timer for
    // ProgressIntervalMs minus 40 ms, while the piece that completes the image announces at once.
    const qint64 since = m_progressClock.elapsed();
    if (m_received >= m_expected || since >= ProgressIntervalMs)
        announceProgress();
    else if (!m_progressTimer->isActive())
        m_progressTimer->start(int(ProgressIntervalMs - since));
    return true;
}

void UpdateEngine::announceProgress()
{
    m_progressTimer->stop();
    // The timer may fire after the transfer has ended or a catalogue request has begun; then there
    // is nothing to announce.
    if (!m_transfer || m_transferKind != TransferKind::Image || m_expected <= 0)
        return;
    m_progressClock.start();
    if (m_variant.silentProgressReset)
        qDebug() << "Controller firmware download" << m_received << "of" << m_expected;
    // Clamped to the announced size: for example, 3 MiB of 12 MiB gives 25, and more bytes than
    // announced still give 100.
    const float progress = float(double(std::min(m_received, m_expected)) / double(m_expected)) * 100;
    // At 100 the watchdog is stopped and onBody no longer restarts it, so the wait for the finish
    // cannot end as lost.
    if (progress == 100.0f)
        m_noProgressTimer->stop();
    if (progress != m_progress)
        setProgress(progress);
}

void UpdateEngine::onFinished()
{
    HttpTransfer* transfer = currentSender();
    if (!transfer)
        return;
    // A deadline counts as slow, like silence or a low rate, so it offers no cached image.
    if (transfer->failure() == HttpTransfer::Failure::Deadline) {
        endSlowRequest(transfer->errorString());
        return;
    }
    // Its headers refused by the transfer, as they are here.
    if (transfer->failure() == HttpTransfer::Failure::Malformed) {
        refuseAnswer(transfer->errorString());
        return;
    }
    const int status = transfer->status();
    // A redirect or another answer without an error status is an answer;
    // everything else fails with what it stands for.
    const bool answered = transfer->failure() == HttpTransfer::Failure::None
                          || (transfer->failure() == HttpTransfer::Failure::Status && status < 400);
    if (!answered) {
        const QNetworkReply::NetworkError code = errorFor(transfer);
        qCritical() << "Update request failed:" << code << transfer->errorString();
        // Broken off inside the body: the server answered, the connection went.
        const bool cutBody = transfer->failure() == HttpTransfer::Failure::Lost && status == 200;
        failRequest(cutBody ? kConnectionLost : messageFor(code));
        return;
    }
    // The transfer ended with an answer, so the watchdog and the download flag are cleared before
    // the status is judged.
    m_noProgressTimer->stop();
    setDownloadInProgress(false);
    if (m_variant.finishAnnouncesIdleState)
        setUpdateState(CheckForUpdate);
    if (status / 100 == 3) {
        qWarning() << "Update server answered" << status << "(redirects are not followed)";
        failRequest(kRedirected);
        return;
    }
    if (status != 200) {
        qWarning() << "Update server answered" << status;
        failRequest(messageFor(QNetworkReply::UnknownServerError));
        return;
    }
    if (m_transferKind == TransferKind::Catalogue)
        finishCatalogue();
    else
        finishImage(transfer);
}

bool UpdateEngine::readCatalogue(const QByteArray& bytes, QList<Entry>* entries) const
{
    updatecatalogue::Query query;
    query.brand = kBrand;
    query.family = m_variant.family;
    query.product = m_variant.product;
    query.productId = m_variant.productId;
    query.platform = m_variant.platform;
    // Variants with a platform read the release-note attribute for the installer text; the others
    // read the post-install instructions attribute.
    query.infoAttribute = m_variant.platform.isEmpty() ? QStringLiteral("SpecialPostInstructions")
                                                       : QStringLiteral("ReleaseNote");
    QString problem;
    if (!updatecatalogue::read(bytes, query, entries, &problem)) {
        qWarning() << "Update catalogue refused:" << problem;
        return false;
    }
    return true;
}

void UpdateEngine::chooseLatest(const QList<Entry>& entries)
{
    // With newerThanInstalled the search starts at the installed version, so only a strictly newer
    // entry is chosen; if none is, the installed version stays the latest.
    QString latest = m_variant.newerThanInstalled ? m_installedVersion : QString();
    const Entry* chosen = nullptr;
    // One warning for the whole catalogue, however many entries it skips.
    int skipped = 0;
    QString firstSkipped;
    for (const Entry& entry : entries) {
        QString problem;
        // An entry is skipped when its version is not plain or its image address is neither HTTP
        // nor HTTPS. An entry without an address is kept.
        if (!isPlainVersion(entry.version)) {
            problem = QStringLiteral("version \"%1\"").arg(entry.version.left(40));
        } else if (!entry.imageUrl.isEmpty()) {
            const QString scheme = QUrl(entry.imageUrl).scheme();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                problem = QStringLiteral("image address \"%1\"").arg(entry.imageUrl.left(80));
        }
        if (!problem.isEmpty()) {
            if (skipped++ == 0)
                firstSkipped = problem;
            continue;
        }
        // The comparison is strict, so of two entries with the same version the first in the
        // catalogue wins.
        if (isFirstGreaterThanSecond(entry.version, latest)) {
            latest = entry.version;
            chosen = &entry;
        }
    }
    if (skipped > 0)
        qWarning().noquote() << "Catalogue:" << skipped << "entries skipped, the first for its" << firstSkipped;
    m_latestVersion = latest;
    m_imageUrl.clear();
    m_imageSha256.clear();
    // Info and date are overwritten only when an entry is chosen; otherwise they keep their
    // earlier values.
    if (chosen) {
        m_imageUrl = chosen->imageUrl;
        m_imageSha256 = chosen->sha256;
        m_installerInfo = chosen->info;
        m_releaseDate = chosen->date;
    }
    // No download is offered for the version already installed.
    if (m_latestVersion == m_installedVersion)
        m_imageUrl.clear();
}

bool UpdateEngine::hasCachedImage() const
{
    return !m_imageName.isEmpty() && m_cache.hasImage(m_imageName);
}

bool UpdateEngine::cachedImageIsIntact() const
{
    return m_cache.isIntact(m_imageName, m_imageSha256);
}

void UpdateEngine::finishCatalogue()
{
    QList<Entry> entries;
    if (!readCatalogue(m_catalogue, &entries)) {
        m_catalogue.clear();
        failRequest(kParseFailed);
        return;
    }
    m_catalogue.clear();
    m_inflater.reset();
    chooseLatest(entries);

    const QString cached = m_latestVersion + m_variant.fileSuffix;
    // When the variant sets cachedHitComparesInstalled, a version equal to the installed one is
    // not looked up in the cache.
    const bool counts = isPlainVersion(m_latestVersion)
                        && (!m_variant.cachedHitComparesInstalled || m_latestVersion != m_installedVersion);
    const UpdateCache::Found found = counts ? m_cache.find(cached, m_imageSha256) : UpdateCache::Found::None;
    const bool cacheHit = found == UpdateCache::Found::Intact;
    // None leaves m_imageName as it was. Removed clears it, because the file is gone. Intact
    // points it at the cached image.
    if (found != UpdateCache::Found::None)
        m_imageName = cacheHit ? cached : QString();
    // For example, an intact cached image goes straight to UploadUpdate, an uncached newer version
    // with an address goes to DownloadUpdate, and anything else goes back to CheckForUpdate.
    if (cacheHit)
        setUpdateState(UploadUpdate);
    else if (!m_imageUrl.isEmpty() && m_latestVersion != m_installedVersion)
        setUpdateState(DownloadUpdate);
    else
        setUpdateState(CheckForUpdate);
    emitVersion();
    endRequest();
}

void UpdateEngine::finishImage(const HttpTransfer* transfer)
{
    // The file is flushed before measuring, so size counts everything written. The checks run in
    // order, and the first one that fails is reported.
    if (!m_imageFile.flush())
        m_writeFailed = true;
    const qint64 size = m_imageFile.size();
    m_imageFile.close();
    const QString temporary = m_imageName;
    const qint64 announced = transfer->contentLength();
    QString problem;
    if (m_writeFailed)
        problem = QStringLiteral("write failed");
    else if (size == 0)
        problem = QStringLiteral("no bytes");
    else if (announced >= 0 && announced != size)
        problem = QStringLiteral("%1 bytes of %2").arg(size).arg(announced);
    else if (!m_cache.isIntact(m_downloadFolder, temporary, m_imageSha256))
        problem = QStringLiteral("digest differs from the catalogue's");
    // Strips the temporary suffix: for example, "2.1.img.tmp" becomes "2.1.img". The rename is
    // tried only when every check has passed.
    const QString final = temporary.left(temporary.size() - kTemporarySuffix.size());
    if (problem.isEmpty() && !m_downloadFolder.rename(temporary, final))
        problem = QStringLiteral("cannot rename to %1").arg(final);
    if (!problem.isEmpty()) {
        qWarning() << "Downloaded image refused:" << temporary << problem;
        failRequest(kDamaged);
        return;
    }
    m_imageName = final;
    // Every other file in the cache, older images included, is removed once the new image is in
    // place.
    UpdateCache::removeAllBut(m_downloadFolder, final);
    m_downloadFolder.close();
    // Only the order of signals differs. With downloadedBeforeState, updateDownloaded comes before
    // the state change and the version is announced again; without it, updateDownloaded comes
    // after.
    if (m_variant.downloadedBeforeState) {
        emit updateDownloaded();
        setUpdateState(UploadUpdate);
        emitVersion();
    } else {
        setUpdateState(UploadUpdate);
        emit updateDownloaded();
    }
    endRequest();
}

void UpdateEngine::failRequest(const QString& message, Ending ending)
{
    // Read before dropTransfer, which clears m_transfer and would hide that an image was in
    // flight.
    const bool imageRequest = m_transfer && m_transferKind == TransferKind::Image;
    dropTransfer();
    m_catalogue.clear();
    m_inflater.reset();
    m_progressTimer->stop();
    m_noProgressTimer->stop();
    m_imageFile.close();
    if (imageRequest)
        dropTemporary();
    // With errorClearsAnnounced, the cleared version is announced; otherwise the version is
    // cleared below without a signal.
    if (m_variant.errorClearsAnnounced) {
        m_latestVersion.clear();
        m_installerInfo.clear();
        m_releaseDate.clear();
        m_imageUrl.clear();
        emitVersion();
    }
    setDownloadInProgress(false);
    setProgress(0);
    setUpdateState(CheckForUpdate);
    // A cancel stays silent unless reportCancel is set, and it never reports downloadFailed.
    if (ending != Ending::Canceled || m_variant.reportCancel)
        emit error(message);
    if (imageRequest && ending != Ending::Canceled)
        emit downloadFailed(message);
    m_latestVersion.clear();
    m_imageUrl.clear();
    // The cached fallback is queued, so it runs after endRequest has marked the engine idle.
    if (ending == Ending::OfferCached && m_variant.cachedImageFallback)
        emit checkCachedVersion();
    endRequest();
}

void UpdateEngine::endRequest()
{
    dropTransfer();
    // Every request ends here: idle is announced and the busy guard is released.
    setIsIdle(true);
    m_busy = false;
}

void UpdateEngine::onCheckForCachedVersion()
{
    const UpdateCache::Image newest = m_cache.newest();
    // Nothing is offered unless a cached image is newer than the installed version.
    if (newest.version.isEmpty() || !isFirstGreaterThanSecond(newest.version, m_installedVersion))
        return;
    m_latestVersion = newest.version;
    m_imageName = newest.name;
    // No digest is known for a cache-only image, so any later cachedImageIsIntact call passes by
    // the empty-digest rule.
    m_imageSha256.clear();
    if (m_variant.errorClearsAnnounced) {
        setUpdateState(UploadUpdate);
        emit showCachedInfo();
    } else {
        emit showCachedInfo();
        setUpdateState(UploadUpdate);
    }
}

void UpdateEngine::onNetworkLost()
{
    endSlowRequest(QStringLiteral("nothing arrived for %1 ms").arg(m_noProgressTimeoutMs));
}

void UpdateEngine::onRateCheck()
{
    if (!m_transfer || m_transferKind != TransferKind::Image)
        return;
    const qint64 arrived = m_received - m_receivedAtCheck;
    m_receivedAtCheck = m_received;
    // For example, with a 10,000 ms period and a floor of 1,024 bytes a second, fewer than 10,240
    // new bytes since the last check end the download. Multiplying avoids integer division.
    if (arrived * 1000 >= m_minImageRate * m_imageRatePeriodMs)
        return;
    endSlowRequest(QStringLiteral("%1 bytes of the image in %2 ms, less than %3 bytes a second")
                       .arg(arrived)
                       .arg(m_imageRatePeriodMs)
                       .arg(m_minImageRate));
}

void UpdateEngine::endSlowRequest(const QString& why)
{
    // Ends the request like any failure, so the user who waits for it is
    // told; a stalled or crawling server offers no cached image.
    qWarning().noquote() << "Update request ended:" << why;
    // These fields are cleared after failRequest, which clears some of them only for some
    // variants.
    failRequest(kConnectionLost, Ending::NoFallback);
    m_installerInfo.clear();
    m_releaseDate.clear();
    m_imageSha256.clear();
}

void UpdateEngine::resetEngine()
{
    // With silentReset the fields are written directly, without any signal; otherwise the same
    // values are set through the announcing setters.
    const bool announce = !m_variant.silentReset;
    m_noProgressTimer->stop();
    const bool imageRequest = m_transfer && m_transferKind == TransferKind::Image;
    if (announce)
        setIsIdle(true);
    else
        m_isIdle = true;
    dropTransfer();
    m_catalogue.clear();
    m_inflater.reset();
    m_progressTimer->stop();
    m_busy = false;
    m_imageFile.close();
    if (imageRequest)
        dropTemporary();
    m_latestVersion.clear();
    m_installerInfo.clear();
    m_releaseDate.clear();
    m_imageUrl.clear();
    m_imageSha256.clear();
    if (!announce) {
        m_downloadInProgress = false;
        m_progress = 0;
        m_updateState = CheckForUpdate;
        return;
    }
    emitVersion();
    setDownloadInProgress(false);
    setProgress(0);
    setUpdateState(CheckForUpdate);
}

void UpdateEngine::clearCache()
{
    m_noProgressTimer->stop();
    // A download in flight keeps its name.
    m_cache.clear();
    if (!m_imageName.endsWith(kTemporarySuffix))
        m_imageName.clear();
    m_latestVersion.clear();
    m_installerInfo.clear();
    m_imageUrl.clear();
    emitVersion();
    // The variant flag changes only the order of the three announcements; the final values are the
    // same.
    if (m_variant.clearCacheProgressFirst) {
        setProgress(0);
        setUpdateState(CheckForUpdate);
        setDownloadInProgress(false);
    } else {
        setDownloadInProgress(false);
        setProgress(0);
        setUpdateState(CheckForUpdate);
    }
}
