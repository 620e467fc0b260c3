#pragma once

#include <QString>

// The folder of the tests' sources (tests/), where their fixtures lie, with
// no slash at its end.
QString TestDataDir();
