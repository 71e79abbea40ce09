/*
 * Binding a path registers it with ControllerProxy, which counts the subscription and routes
 * replies for that path back to onDataAvailable. Commands go straight to TCPClient with the aspect
 * appended. Replies refresh the cached text and numbers and emit their signals. Any slot may
 * delete the binding, so a chain of stack LifeGuards lets the reply handler stop once that
 * happens.
 */
#include "controller/basecontroller.h"

#include "controller/cleanpath.h"
#include "base/constants.h"
#include "base/numbertext.h"
#include "controller/controllerproxy.h"
#include "communication/tcpclient.h"

#include <QDebug>
#include <QPointer>

#include <cmath>

// Guards nest through outer, so a handler re-entered on the same binding pushes a second one. A
// gone guard leaves m_lifeGuard alone because its binding no longer exists.
struct BaseController::LifeGuard
{
    explicit LifeGuard(BaseController* binding)
        : self(binding)
        , outer(binding->m_lifeGuard)
    {
        binding->m_lifeGuard = this;
    }
    ~LifeGuard()
    {
        if (!gone)
            self->m_lifeGuard = outer;
    }
    explicit operator bool() const { return !gone; }
    BaseController* self;
    LifeGuard* outer;
    bool gone = false;
};

BaseController::BaseController(QObject* parent)
    : QObject(parent)
{
    connect(&m_minReader, &MinValue::minValueAvailable, this, &BaseController::onMinValueAvailable);
    connect(&m_maxReader, &MaxValue::maxValueAvailable, this, &BaseController::onMaxValueAvailable);
}

BaseController::~BaseController()
{
    // Marks every guard still on the stack, so each running handler sees !alive once its emit
    // returns.
    for (LifeGuard* guard = m_lifeGuard; guard; guard = guard->outer)
        guard->gone = true;
    if (!m_svPath.isEmpty())
        ControllerProxy::instance()->unsubscribe(m_svPath, this);
    // Also off the paths it stayed listed under after a reset.
    if (ControllerProxy* registry = ControllerProxy::existing())
        registry->forget(this);
}

QString BaseController::bind(const QString& path, bool announce)
{
    // cleanPath writes the suffix into m_svAspect before the empty check. Example: "Node\SV\%"
    // gives "Node\SV" with aspect "%", normalized to "\\Node\SV".
    const QString cleaned = cleanPath(path, m_svAspect);
    if (cleaned.isEmpty())
        return QString();
    const QString normalized = normalizeLeadingBackslashes(cleaned);
    if (normalized != m_svPath) {
        ControllerProxy* registry = ControllerProxy::instance();
        if (!m_svPath.isEmpty())
            registry->unsubscribe(m_svPath, this);
        m_svPath = normalized;
        registry->subscribe(m_svPath, this);
        // setSVPathToSetData passes announce false, so binding by a write emits no svPathChanged.
        if (announce)
            emit svPathChanged(m_svPath);
    }
    return normalized;
}

void BaseController::setSvPath(const QString& svPath)
{
    bind(svPath, true);
}

void BaseController::setSVPathToSetData(const QString& path, const QString& value)
{
    if (bind(path, false).isEmpty())
        return;
    send(SET, value);
}

void BaseController::setSvAspect(const QString& svAspect)
{
    const QString aspect = svAspect.isEmpty() ? ASPECT_STRING : svAspect;
    if (aspect != m_svAspect)
        m_svAspect = aspect;
}

void BaseController::setSvStringValue(const QString& value)
{
    // This setter and the aspect, float and percent setters emit even when the value is unchanged;
    // the real, enum, min, max and name ones do not.
    m_svStringValue = value;
    emit svStringValueChanged(m_svStringValue);
}

void BaseController::setSvAspectValue(const QString& value)
{
    m_svAspectValue = value;
    emit svAspectValueChanged(m_svAspectValue);
}

void BaseController::setSvFloatValue(float value)
{
    m_svFloatValue = value;
    emit svFloatValueChanged(m_svFloatValue);
}

void BaseController::setSvPercentValue(float value)
{
    m_svPercentValue = value;
    emit svPercentValueChanged(m_svPercentValue);
}

void BaseController::setSvRealValue(double value)
{
    if (value == m_svRealValue)
        return;
    m_svRealValue = value;
    emit svRealValueChanged(m_svRealValue);
}

void BaseController::setSvEnumValues(const QStringList& svValueList)
{
    if (svValueList == m_svEnumValues)
        return;
    m_svEnumValues = svValueList;
    emit svEnumValuesChanged(m_svEnumValues);
}

void BaseController::onMinValueAvailable(const QString& svValue)
{
    if (svValue == m_svMinValue)
        return;
    m_svMinValue = svValue;
    emit svMinValueChanged(m_svMinValue);
}

void BaseController::onMaxValueAvailable(const QString& svValue)
{
    if (svValue == m_svMaxValue)
        return;
    m_svMaxValue = svValue;
    emit svMaxValueChanged(m_svMaxValue);
}

void BaseController::setSvName(const QString& value)
{
    if (value == m_svName)
        return;
    m_svName = value;
    emit svNameChanged(m_svName);
}

void BaseController::send(const QString& cmd, const QString& val)
{
    // The request path is the bound path plus the aspect, e.g. "\\Node\SV\%".
    m_svCommand = cmd;
    DataFromDevice request;
    request.command = cmd;
    request.path = m_svPath + QLatin1Char('\\') + m_svAspect;
    request.stringValue = val;
    TCPClient::instance()->sendRequest(request);
}

void BaseController::executeCommand(const QString& cmd, const QString& val)
{
    if (m_svPath.isEmpty() || cmd.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "Empty cmd or sv path";
        return;
    }
    // Only ControllerProxy's counts send sub and unsub.
    if (cmd == SUB || cmd == UNSUB)
        return;

    // Snap-back: a value the processor already holds is redrawn from the cache.
    QPointer<BaseController> alive(this);
    // The string aspect compares with the aspect value but re-emits it on svStringValueChanged.
    // The command goes out either way.
    if (m_svAspect == ASPECT_STRING) {
        if (val == m_svAspectValue)
            emit svStringValueChanged(m_svAspectValue);
    } else if (m_svAspect == ASPECT_FLOAT) {
        if (val.toFloat() == m_svFloatValue)
            emit svFloatValueChanged(m_svFloatValue);
    } else if (m_svAspect == ASPECT_PERCENT) {
        if (val.toFloat() == m_svPercentValue)
            emit svPercentValueChanged(m_svPercentValue);
    }
    // A slot on the re-emitted signal may destroy this binding; then nothing is sent.
    if (alive)
        send(cmd, val);
}

void BaseController::write(const QString& value, const QString& aspect)
{
    // A given aspect replaces the binding's aspect for every later command.
    if (!aspect.isEmpty())
        setSvAspect(aspect);
    executeCommand(SET, value);
}

void BaseController::executeCommand(const QString& cmd)
{
    executeCommand(cmd, QString());
}

// The path is cleared without telling ControllerProxy, so the binding stays counted and listed
// under it. onDataAvailable's path check then ignores those replies. No signals are emitted, and
// enums, name and command stay.
void BaseController::reset()
{
    m_svPath.clear();
    m_svAspect.clear();
    m_svStringValue.clear();
    m_svAspectValue.clear();
    m_svMinValue.clear();
    m_svMaxValue.clear();
    m_svFloatValue = -120.0f;
    m_svPercentValue = 0.0f;
    m_svRealValue = -120.0;
}

void BaseController::getMinMax()
{
    m_minReader.subscribeMinValue(m_svPath + QStringLiteral("\\Min"));
    m_maxReader.subscribeMaxValue(m_svPath + QStringLiteral("\\Max"));
}

void BaseController::onDataAvailable(const DataFromDevice& data)
{
    // A reset binding is still listed under its old path, so replies are checked against the bound
    // path.
    if (data.path != m_svPath)
        return;
    // A handler may destroy this binding; stop as soon as it is gone.
    const LifeGuard alive(this);
    if (!data.stringValue.isEmpty()) {
        setSvStringValue(data.stringValue);
        if (!alive)
            return;
    }
    // The aspect value is the field matching the aspect. With the percent aspect and an empty
    // percent field it falls back to the text.
    if (m_svAspect == ASPECT_FLOAT && !data.floatValue.isEmpty())
        setSvAspectValue(data.floatValue);
    else if (m_svAspect == ASPECT_PERCENT && !data.percentValue.isEmpty())
        setSvAspectValue(data.percentValue);
    else if (m_svAspect == ASPECT_REAL && !data.realValue.isEmpty())
        setSvAspectValue(data.realValue);
    else
        setSvAspectValue(data.stringValue);
    if (!alive)
        return;
    // The decoder converts the numbers once for all bindings of the path; a
    // field it found empty is not-a-number (an absent one is skipped).
    const bool parsed = data.numbersParsed;
    // A NaN real never compares equal in setSvRealValue, so each such reply emits again.
    if (!data.floatValue.isEmpty() || (parsed && std::isnan(data.floatNumber))) {
        setSvFloatValue(parsed ? data.floatNumber : processorFloat(data.floatValue));
        if (!alive)
            return;
    }
    if (!data.percentValue.isEmpty() || (parsed && std::isnan(data.percentNumber))) {
        setSvPercentValue(parsed ? data.percentNumber : processorFloat(data.percentValue));
        if (!alive)
            return;
    }
    if (!data.realValue.isEmpty() || (parsed && std::isnan(data.realNumber)))
        setSvRealValue(parsed ? data.realNumber : processorNumber(data.realValue));
}

void BaseController::onEnumsAvailable(const QStringList& enums, const QString& svPath)
{
    if (svPath == m_svPath)
        setSvEnumValues(enums);
}
