/*
 * Declares the SV binding used from QML: a path and aspect, the values cached from replies, and
 * the commands that write the SV. Setting svPath subscribes through ControllerProxy, which then
 * calls onDataAvailable and onEnumsAvailable. Min and max come from two member readers that
 * getMinMax subscribes.
 */
#pragma once

#include "communication/datafromdevice.h"
#include "controller/maxvalue.h"
#include "controller/minvalue.h"

#include <QObject>
#include <QStringList>

// Binds one processor SV to a page or a model (QML type SVController). Cached
// values change only when a reply arrives, never when the binding writes.
class BaseController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString svPath READ svPath WRITE setSvPath NOTIFY svPathChanged)
    Q_PROPERTY(QString svAspect READ svAspect WRITE setSvAspect)
    Q_PROPERTY(QString svStringValue READ svStringValue WRITE setSvStringValue NOTIFY svStringValueChanged)
    Q_PROPERTY(QString svAspectValue READ svAspectValue WRITE setSvAspectValue NOTIFY svAspectValueChanged)
    Q_PROPERTY(float svFloatValue READ svFloatValue WRITE setSvFloatValue NOTIFY svFloatValueChanged)
    Q_PROPERTY(float svPercentValue READ svPercentValue WRITE setSvPercentValue NOTIFY svPercentValueChanged)
    Q_PROPERTY(double svRealValue READ svRealValue WRITE setSvRealValue NOTIFY svRealValueChanged)
    Q_PROPERTY(QStringList svEnumValues READ svEnumValues WRITE setSvEnumValues NOTIFY svEnumValuesChanged)
    Q_PROPERTY(QString svName READ svName WRITE setSvName NOTIFY svNameChanged)
    Q_PROPERTY(QString svMinValue READ svMinValue NOTIFY svMinValueChanged)
    Q_PROPERTY(QString svMaxValue READ svMaxValue NOTIFY svMaxValueChanged)
public:
    explicit BaseController(QObject* parent = nullptr);
    ~BaseController() override;

    QString svPath() const { return m_svPath; }
    QString svAspect() const { return m_svAspect; }
    QString svStringValue() const { return m_svStringValue; }
    QString svAspectValue() const { return m_svAspectValue; }
    float svFloatValue() const { return m_svFloatValue; }
    float svPercentValue() const { return m_svPercentValue; }
    double svRealValue() const { return m_svRealValue; }
    QStringList svEnumValues() const { return m_svEnumValues; }
    QString svName() const { return m_svName; }
    QString svMinValue() const { return m_svMinValue; }
    QString svMaxValue() const { return m_svMaxValue; }
    // The verb of the last command sent.
    QString svCommand() const { return m_svCommand; }

    Q_INVOKABLE void executeCommand(const QString& cmd, const QString& val);
    Q_INVOKABLE void executeCommand(const QString& cmd);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void getMinMax();
    // Binds path without emitting svPathChanged, then sends a set of value. A path that cleans to
    // empty sends nothing.
    Q_INVOKABLE void setSVPathToSetData(const QString& path, const QString& value);
    // "set" of value with the aspect given (empty: the binding's own aspect).
    Q_INVOKABLE void write(const QString& value, const QString& aspect = QString());

signals:
    void svAspectValueChanged(const QString& svAspectValue);
    void svFloatValueChanged(float svFloatValue);
    void svPercentValueChanged(float svPercentValue);
    void svRealValueChanged(double svRealValue);
    void svEnumValuesChanged(const QStringList& svEnumValues);
    void svStringValueChanged(const QString& svStringValue);
    void svMinValueChanged(const QString& svValue);
    void svMaxValueChanged(const QString& svValue);
    void svNameChanged(const QString& svName);
    void svPathChanged(const QString& path);

public slots:
    // Moves the aspect suffix into svAspect, normalises the leading backslashes and resubscribes
    // when the result differs.
    void setSvPath(const QString& svPath);
    // An empty aspect becomes ASPECT_STRING.
    void setSvAspect(const QString& svAspect);
    void setSvStringValue(const QString& value);
    void setSvAspectValue(const QString& value);
    void setSvFloatValue(float value);
    void setSvPercentValue(float value);
    void setSvRealValue(double value);
    void setSvEnumValues(const QStringList& svValueList);
    void onMinValueAvailable(const QString& svValue);
    void onMaxValueAvailable(const QString& svValue);
    void setSvName(const QString& value);
    // Overridable; the proxy calls it for each binding listed under the reply's path.
    virtual void onDataAvailable(const DataFromDevice& data);
    virtual void onEnumsAvailable(const QStringList& enums, const QString& svPath);

private:
    // Steps shared by setSvPath and setSVPathToSetData; returns the normalised
    // path, or an empty text when there is nothing to bind.
    QString bind(const QString& path, bool announce);
    void send(const QString& cmd, const QString& val);

    // Normalised path without aspect suffix, e.g. "\\Node\SV". Empty while unbound or after reset.
    QString m_svPath;
    // Aspect code appended to every request path.
    QString m_svAspect;
    QString m_svStringValue;
    QString m_svAspectValue;
    // reset restores these defaults: -120 for float and real, 0 for percent.
    float m_svFloatValue = -120.0f;
    float m_svPercentValue = 0.0f;
    double m_svRealValue = -120.0;
    QStringList m_svEnumValues;
    QString m_svCommand;
    QString m_svName;
    QString m_svMinValue;
    QString m_svMaxValue;
    // Their signals feed svMinValue and svMaxValue, which emit only on change.
    MinValue m_minReader;
    MaxValue m_maxReader;

    // Tells a handler running on this binding that a signal it emitted destroyed
    // the binding; cheaper than a guarded pointer on every reply.
    struct LifeGuard;
    // Top of a stack of guards, one per handler running on this binding; null when none runs.
    LifeGuard* m_lifeGuard = nullptr;
};
