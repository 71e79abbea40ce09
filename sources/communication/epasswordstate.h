#pragma once

#include <QMetaType>

// What the processor said about the administrator login.
enum EPasswordState
{
    PasswordRequested = 1,
    PasswordIncorrect = 2
};

Q_DECLARE_METATYPE(EPasswordState)
