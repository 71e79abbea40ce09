#pragma once

#include "model/eqpathmodel.h"

// The user EQ of one output row: eight bands in the UserEQ block, channel
// number = 1-based row position in every configuration.
class UserEQModel : public EqPathModel
{
    Q_OBJECT
    Q_PROPERTY(QString flattenSVPath READ flattenSVPath WRITE setFlattenSVPath NOTIFY flattenSVPathChanged)
    Q_PROPERTY(QString userBypassEQ READ userBypassEQ WRITE setUserBypassEQ NOTIFY userBypassEQChanged)
public:
    static constexpr int Bands = 8;

    explicit UserEQModel(QObject* parent = nullptr);

    int bandCount() const override { return Bands; }
    QString flattenSVPath() const { return m_flatten; }
    QString userBypassEQ() const { return m_bypass; }

public slots:
    void setFlattenSVPath(const QString& path);
    void setUserBypassEQ(const QString& path);

signals:
    void flattenSVPathChanged(const QString& path);
    void userBypassEQChanged(const QString& path);

protected:
    void updateAllSVPath(int channel, int band) override;

private:
    QString m_flatten;
    QString m_bypass;
};
