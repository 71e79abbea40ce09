#pragma once

#include "devicesimulator.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class SimConnection;

// A simulated desktop controller on one address: the discovery answers and
// session SVs of a controller (no greeting, no login) and its firmware
// receiver, which takes "write firmware <size> \n" followed by exactly that
// many raw bytes and answers "writer OK" once they are all in (or, with a
// header answer delay, that long after the header).
class DesktopControllerSim : public QObject
{
    Q_OBJECT
public:
    DesktopControllerSim(const QHostAddress& address, const QString& instanceName, const QString& nodeAddress,
                         QObject* parent = nullptr);
    ~DesktopControllerSim() override;
    // Makes a device of the caller's a controller.
    DesktopControllerSim(DeviceSimulator& device, const QString& instanceName, const QString& nodeAddress,
                         QObject* parent = nullptr);

    DeviceSimulator& device() { return *m_device; }
    bool start(QString* error = nullptr) { return m_device->start(error); }

    QString controlledNode() const;

    // While set, the controller keeps its "Controlled Node": a "set" of it is
    // answered with the value it already has (bound to another processor).
    void setHoldControlledNode(bool hold) { m_holdControlledNode = hold; }
    // Applies a "set" of its "Controlled Node" only after ms, and then
    // reports it through the subscriptions alone (0: at once, with the echo).
    void setBindDelay(int ms) { m_bindDelayMs = ms; }
    // Resets the connection once this many image bytes have arrived (-1: never).
    void setCloseAfterImageBytes(qint64 count) { m_closeAfter = count; }
    // With the above: stops reading at that count and resets ms later (0: at once).
    void setBreakDelay(int ms) { m_breakDelayMs = ms; }
    // Answers the header with "writer OK" ms after it, as a controller busy
    // with its flash does, instead of after the image (-1).
    void setHeaderAnswerDelay(int ms) { m_headerAnswerMs = ms; }
    // With a header answer delay: takes no image bytes at first, half-closes
    // the connection (shuts its writing) ms after "writer OK", then reads
    // readBytes of the image and closes with the rest unread, which resets
    // the connection (-1: reads all of it and then closes in order).
    void setHalfClose(int ms, qint64 readBytes)
    {
        m_halfCloseMs = ms;
        m_halfCloseRead = readBytes;
    }
    // With setCloseAfterImageBytes: the controller's reset is lost on the
    // way; the connection is gone at its end without a word, and only the
    // next segment the sender sends draws a reset.
    void setResetLost(bool lost) { m_resetLost = lost; }
    // Connections that went away so.
    int lostResets() const { return m_lostResets; }
    // Once the whole image is in (and acknowledged by its kernel), the
    // controller answers nothing more, not even "writer OK", and sends no
    // reset: as one whose power went.
    void setFallSilent(bool silent) { m_fallSilent = silent; }
    // Takes the image at most bytes every intervalMs. Like the two switches
    // below it gives connections accepted from now on a small kernel receive
    // buffer, so the sender is held up by the reader and not by the kernel.
    void setImageReadPace(qint64 bytes, int intervalMs);
    // Stops reading once about this many image bytes were taken, and keeps
    // the connection open (-1: never).
    void setStopReadingAfterImageBytes(qint64 count);
    // The three above at once, as the transfer tests play them: break off
    // after breakAfter bytes, stop reading after stopAfter (-1: never), take
    // bytesPer20Ms every 20 ms (0: at once).
    void setImageTaking(qint64 breakAfter, qint64 stopAfter, qint64 bytesPer20Ms)
    {
        setCloseAfterImageBytes(breakAfter);
        if (stopAfter >= 0)
            setStopReadingAfterImageBytes(stopAfter);
        if (bytesPer20Ms > 0)
            setImageReadPace(bytesPer20Ms, 20);
    }

    // Resets its other connections (a session's) once this many image bytes
    // have arrived, as a controller restarting them while it takes an image
    // does; the image connection stays (-1: never).
    void setDropSessionsAfterImageBytes(qint64 count) { m_dropSessionsAfter = count; }
    // Resets every connection that carries no image now.
    void dropSessionConnections();

    // While an image is arriving, lines on its other connections get no
    // answer, as a controller busy with its flash does.
    void setQuietWhileTakingImage(bool quiet) { m_quietWhileTaking = quiet; }

    // Switched off without a word: no reset, no close; its connections stay
    // open but are read no more and answered no more, and discovery gets no
    // answer either.
    void goSilent();
    // Goes silent ms after a session connection came up (-1: never).
    void setGoSilentAfter(int ms) { m_goSilentAfterMs = ms; }
    bool isSilent() const { return m_device->isSilent(); }

    // While on, pushes status lines to its subscribers as fast as they are
    // taken: "Button Brightness" 0 to 9 in turn, and every fifth line a mute
    // lock 0 or 1.
    void setFloodPushes(bool on);
    qint64 floodLinesSent() const { return m_floodLines; }
    // The last brightness and mute lock pushed.
    QString lastFloodBrightness() const { return m_floodBrightness; }
    QString lastFloodMuteLock() const { return m_floodMuteLock; }

    // The last image received whole, and how many were.
    QByteArray lastImage() const { return m_lastImage; }
    int imagesReceived() const { return m_imagesReceived; }
    // Image bytes taken so far by the latest transfer.
    qint64 imageBytesTaken() const { return m_bytesTaken; }
    // Transfers whose connection ended before the announced byte count.
    int incompleteTransfers() const { return m_incomplete; }
    // Image headers received: the transfers begun, whatever became of them.
    int transfersBegun() const { return m_transfersBegun; }
    // Closes in order every connection that carried an image, as a
    // controller restarting with its new firmware.
    void closeImageConnections();

    // What this controller's kernel shows of the latest connection that
    // carried a header; once this side let go of it, what it showed then.
    struct ImageLink
    {
        // Bytes that arrived on it, header and image included (-1: unknown).
        qint64 bytesReceived = -1;
        // The sender reset it, or closed it in order.
        bool reset = false;
        bool closedInOrder = false;
    };
    ImageLink imageLink() const;

signals:
    void firmwareReceived(const QByteArray& image);
    void firmwareIncomplete(qint64 received, qint64 announced);

private:
    struct Transfer
    {
        qint64 announced = 0;
        QByteArray bytes;
        // Stopped reading, about to break off.
        bool breaking = false;
        // Image bytes taken since the half-close (-1: not half-closed).
        qint64 sinceHalfClose = -1;
    };

    void letGoOfImageConnection();
    void becomeController(const QString& instanceName, const QString& nodeAddress);
    bool handleLine(SimConnection* connection, const QString& line);
    void beginTransfer(SimConnection* connection, qint64 size);
    bool takingImage() const;
    void takeImageBytes(SimConnection* connection, const QByteArray& bytes);
    void finishTransfer(SimConnection* connection);
    void floodOnce();
    void breakOff(SimConnection* connection);
    void halfClose(SimConnection* connection);

    std::unique_ptr<DeviceSimulator> m_owned;
    DeviceSimulator* m_device;
    QHash<SimConnection*, Transfer> m_transfers;
    bool m_holdControlledNode = false;
    int m_bindDelayMs = 0;
    qint64 m_closeAfter = -1;
    int m_breakDelayMs = 0;
    int m_headerAnswerMs = -1;
    int m_halfCloseMs = -1;
    qint64 m_halfCloseRead = -1;
    bool m_resetLost = false;
    bool m_fallSilent = false;
    bool m_quietWhileTaking = false;
    int m_goSilentAfterMs = -1;
    qint64 m_dropSessionsAfter = -1;
    int m_lostResets = 0;
    SimConnection* m_imageConnection = nullptr;
    // A second descriptor of that connection, kept until this side lets go.
    int m_imageWatch = -1;
    ImageLink m_lastLink;
    qint64 m_paceBytes = -1;
    int m_paceIntervalMs = 0;
    qint64 m_stopReadingAfter = -1;
    QByteArray m_lastImage;
    int m_imagesReceived = 0;
    int m_incomplete = 0;
    int m_transfersBegun = 0;
    qint64 m_bytesTaken = 0;
    QTimer* m_floodTimer = nullptr;
    qint64 m_floodLines = 0;
    QString m_floodBrightness;
    QString m_floodMuteLock;
};
