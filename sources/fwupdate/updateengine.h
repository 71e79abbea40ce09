#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

#include "base/boundedfile.h"
#include "fwupdate/catalogue.h"
#include "fwupdate/updatecache.h"

class HttpTransfer;
class QTimer;
class Inflater;

// What tells the three update engines apart. Data only: the engine reads it.
struct UpdateVariant
{
    // What is downloaded; sets the largest image accepted (maxImageBytes).
    enum class Kind
    {
        ProcessorFirmware,
        ControllerFirmware,
        Application
    };
    Kind kind = Kind::ProcessorFirmware;
    QString productionCatalogue;
    QString validationCatalogue;
    bool validationAtStart = false;
    // The catalogue entries: Config/Brand/Family/Product/Revisions/Revision,
    // matched by local name whatever the namespace.
    QString family;
    QString product;
    QString productId;
    // Only Revisions of this Platform (empty: all).
    QString platform;
    // The image cache, under the user folder, and the cached file's suffix.
    QString cacheFolder;
    QString fileSuffix;
    // Newer than the installed version (else: the newest in the catalogue).
    bool newerThanInstalled = true;
    // A second check while one runs is ignored.
    bool busyGuard = true;
    // A check starts by deleting the ".tmp" leftovers.
    bool sweepTemporaries = true;
    // progress goes to 0 without a signal when a check starts; progress reports
    // are logged.
    bool silentProgressReset = false;
    // A cached image for the newest version counts only when it differs from
    // the installed version.
    bool cachedHitComparesInstalled = true;
    // The end of a reply first announces CheckForUpdate.
    bool finishAnnouncesIdleState = true;
    // After a download: updateDownloaded, state 3, the version again
    // (else: state 3, then updateDownloaded).
    bool downloadedBeforeState = false;
    // A cancelled request reports "The operation was canceled.".
    bool reportCancel = true;
    // A failed request empties the texts with signals, before the state signals.
    bool errorClearsAnnounced = false;
    // A failed request offers a newer image from the cache.
    bool cachedImageFallback = true;
    // resetAll() announces nothing.
    bool silentReset = false;
    // clearCache() announces progress, state, then downloadInProgress.
    bool clearCacheProgressFirst = false;
};

// The update engine: fetches a catalogue from the update server, picks the
// newest version, downloads its image into the cache, watches the transfer and
// turns failures into user messages. Public calls post requests to their own
// handlers, so every call returns before its work starts.
class UpdateEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(bool downloadInProgress READ downloadInProgress NOTIFY downloadInProgressChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(UpdateState updateState READ updateState WRITE setUpdateState NOTIFY updateStateChanged)
    Q_PROPERTY(bool validationMode READ validationMode WRITE setValidatationMode NOTIFY validationModeChanged)
    Q_PROPERTY(bool isIdle READ isIdle WRITE setIsIdle NOTIFY isIdleChanged)
    Q_PROPERTY(QString installerInfo READ installerInfo WRITE setInstallerInfo NOTIFY installerInfoChanged)
public:
    // The firmware engines load an image (UploadUpdate), the application engine
    // installs one (InstallUpdate); both are step 3.
    enum UpdateState
    {
        CheckForUpdate = 0,
        CheckingForUpdate = 1,
        DownloadUpdate = 2,
        UploadUpdate = 3,
        InstallUpdate = 3
    };
    Q_ENUM(UpdateState)

    static constexpr int NoProgressTimeoutMs = 30000;
    // A catalogue request ends after this long, however its bytes arrive
    // (headers included).
    static constexpr int CatalogueDeadlineMs = 60000;
    // An image request ends when less than this arrives on average over a
    // period of ImageRatePeriodMs (the first one included).
    static constexpr qint64 MinImageBytesPerSecond = 1024;
    static constexpr int ImageRatePeriodMs = 60000;
    // An answer's headers arrive within this long (their size is capped by
    // HttpTransfer::MaxHeaderBytes, their time only by this).
    static constexpr int HeadersDeadlineMs = 15000;
    // The catalogue's limit, counted after decompression as bytes arrive.
    static constexpr qint64 MaxCatalogueBytes = 1024 * 1024;
    // Progress is announced at most this often (and at 100 %).
    static constexpr int ProgressIntervalMs = 100;

    // The largest image of each kind.
    static qint64 maxImageBytes(UpdateVariant::Kind kind);

    QString latestVersion() const { return m_latestVersion; }
    bool downloadInProgress() const { return m_downloadInProgress; }
    float progress() const { return m_progress; }
    QString installerInfo() const { return m_installerInfo; }
    UpdateState updateState() const { return m_updateState; }
    // Stores and always announces.
    void setUpdateState(UpdateState state);
    bool validationMode() const { return m_validationMode; }
    void setValidatationMode(bool mode);
    bool isIdle() const { return m_isIdle; }
    void setIsIdle(bool idle);

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void downLoadUpdate();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void clearCache();
    // Versions are dot-separated numbers; a part that is not a number counts as 0
    // and equal versions are not newer.
    Q_INVOKABLE static bool isFirstGreaterThanSecond(const QString& newVersion, const QString& oldVersion);
    // Digits and dots only: a version that may name a cached file.
    static bool isPlainVersion(const QString& version);

    const UpdateVariant& variant() const { return m_variant; }
    // The image cache folder of this engine.
    QString cacheDirectory() const;
    // Opens the cache folder once, never through a link below the user
    // folder; with create, the missing folders are made (see UpdateCache).
    bool openCache(BoundedFolder* folder, bool create = false) const;
    // The cached image being offered or loaded (empty when none).
    QString imageFilePath() const;
    // The catalogue address: "http://" + the update host setting + the catalogue path.
    QString catalogueUrl() const;
    // Where the cache folders live (default: the user data folder).
    void setCacheRoot(const QString& root) { m_cache.setRoot(root); }
    // The watchdog's interval, for tests; NoProgressTimeoutMs by default.
    void setNoProgressTimeout(int ms) { m_noProgressTimeoutMs = ms; }
    // The catalogue's deadline, for tests; CatalogueDeadlineMs by default.
    void setCatalogueDeadline(int ms) { m_catalogueDeadlineMs = ms; }
    // The headers' deadline, for tests.
    void setHeadersDeadline(int ms) { m_headersDeadlineMs = ms; }
    // The image's rate floor and its period, for tests.
    void setImageRateFloor(qint64 bytesPerSecond, int periodMs)
    {
        m_minImageRate = bytesPerSecond;
        m_imageRatePeriodMs = periodMs;
    }
    // The image limit, for tests; maxImageBytes(kind) by default (0).
    void setImageLimit(qint64 bytes);

public slots:
    void setInstallerInfo(const QString& installerInfo);

signals:
    void requestCheckForUpdate();
    void requestDownloadUpdate();
    void requestCancelDownload();
    void latestVersionWithUrl(const QString& version, const QString& imageUrl);
    void latestVersionChanged(const QString& version);
    void downloadInProgressChanged(bool downloadInProgress);
    void updateDownloaded();
    void progressChanged(float progress);
    void updateStateChanged(UpdateState state);
    void downloadCanceled();
    void error(const QString& errorString);
    // A download that failed (not one cancelled or reset), after error().
    void downloadFailed(const QString& errorString);
    void checkCachedVersion();
    void showCachedInfo();
    void validationModeChanged(bool validationMode);
    void isIdleChanged(bool isIdle);
    void installerInfoChanged(const QString& installerInfo);

protected slots:
    void onRequestCheckForUpdate();
    void onRequestDownloadUpdate();
    void onRequestCancelDownload();
    void onHeaders();
    void onBody(const QByteArray& bytes);
    void onFinished();
    void onCheckForCachedVersion();
    void onNetworkLost();
    void onRateCheck();

protected:
    UpdateEngine(UpdateVariant variant, QObject* parent);
    ~UpdateEngine() override;

    // The version the search starts from and compares with.
    void setInstalledVersion(const QString& version) { m_installedVersion = version; }
    QString installedVersion() const { return m_installedVersion; }

    // Forgets the check or download in flight; announced unless the variant is silent.
    void resetEngine();
    // The cached image is there, read under the rule.
    bool hasCachedImage() const;
    // The cached image's digest matches the catalogue's (or none was given).
    bool cachedImageIsIntact() const;

    QString m_releaseDate;

private:
    enum class TransferKind
    {
        Catalogue,
        Image
    };
    using Entry = updatecatalogue::Entry;

    // The transfer a notification comes from, if it is the one in flight.
    HttpTransfer* currentSender() const;
    // Starts a GET of url (its scheme one of schemes) and its deadlines.
    bool startTransfer(const QUrl& url, const QStringList& schemes, TransferKind kind);
    // Ends the transfer in flight, closing its connection.
    void dropTransfer();
    // Ends a request that took too long like a stalled one.
    void endSlowRequest(const QString& why);
    // Entries of the catalogue for this variant's product; false when it is not XML.
    bool readCatalogue(const QByteArray& bytes, QList<Entry>* entries) const;
    // Appends arriving catalogue bytes, decompressed; false past the limit.
    bool takeCatalogueBytes(const QByteArray& bytes);
    // Writes arriving image bytes; false (after failing the request) past the limit.
    bool takeImageBytes(const QByteArray& bytes);
    // Checks a 200 answer's headers before its body; fails the request when refused.
    void checkHeaders(const HttpTransfer* transfer);
    // Fails the request for an answer whose headers are refused.
    void refuseAnswer(const QString& problem);
    qint64 imageLimit() const;
    void announceProgress();
    void chooseLatest(const QList<Entry>& entries);
    void finishCatalogue();
    void finishImage(const HttpTransfer* transfer);
    // How a failed request ends besides its message.
    enum class Ending
    {
        OfferCached, // a newer cached image is offered, where the variant does
        NoFallback,  // nothing is offered
        Canceled     // the user's cancel: told only where the variant reports it
    };
    void failRequest(const QString& message, Ending ending = Ending::OfferCached);
    void endRequest();
    // Removes the download's temporary file, if any, and closes its folder.
    void dropTemporary();
    void setDownloadInProgress(bool inProgress);
    void setProgress(float progress);
    void emitVersion();

    const UpdateVariant m_variant;
    UpdateCache m_cache;
    int m_noProgressTimeoutMs = NoProgressTimeoutMs;
    QTimer* m_noProgressTimer = nullptr;
    int m_catalogueDeadlineMs = CatalogueDeadlineMs;
    int m_headersDeadlineMs = HeadersDeadlineMs;
    qint64 m_minImageRate = MinImageBytesPerSecond;
    int m_imageRatePeriodMs = ImageRatePeriodMs;
    QTimer* m_rateTimer = nullptr;
    // m_received at the last rate check.
    qint64 m_receivedAtCheck = 0;
    QPointer<HttpTransfer> m_transfer;
    TransferKind m_transferKind = TransferKind::Catalogue;
    QByteArray m_catalogue;
    // Set while a compressed catalogue arrives.
    std::unique_ptr<Inflater> m_inflater;
    qint64 m_received = 0;
    qint64 m_expected = -1;
    QTimer* m_progressTimer = nullptr;
    QElapsedTimer m_progressClock;
    QFile m_imageFile;
    // The image's name in the cache folder: the download's temporary file,
    // then the cached image (empty when none).
    QString m_imageName;
    // The cache folder a download writes into, open while it runs.
    BoundedFolder m_downloadFolder;
    bool m_writeFailed = false;
    QString m_imageUrl;
    QString m_imageSha256;
    QString m_installedVersion;
    QString m_installerInfo;
    QString m_latestVersion;
    bool m_downloadInProgress = false;
    float m_progress = 0;
    UpdateState m_updateState = CheckForUpdate;
    bool m_busy = false;
    bool m_validationMode = false;
    bool m_isIdle = true;
};
