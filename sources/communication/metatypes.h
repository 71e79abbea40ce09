#pragma once

// Registers the device-link records for queued signals; safe to call more than once.
void registerDeviceLinkMetaTypes();
