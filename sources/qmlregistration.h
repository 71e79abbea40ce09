#pragma once

// Registers the QML types the pages create, each under a module of its own name,
// version 1.0, and the record meta-types.
void registerQmlTypes();
