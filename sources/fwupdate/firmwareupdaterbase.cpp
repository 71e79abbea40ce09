/*
 * Hands a variant to the update engine and resets that engine when asked.
 */
#include "fwupdate/firmwareupdaterbase.h"

FirmwareUpdaterBase::FirmwareUpdaterBase(FirmwareUpdateVariant variant, QObject* parent)
    : UpdateEngine(parent)
    , m_variant(std::move(variant))
{
}

void FirmwareUpdaterBase::resetAll()
{
    resetEngine(true);
}
