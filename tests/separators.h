#pragma once

#include "conversions.h"

#include <QTest>

// Test tables name the locale by its decimal separator: '.' or ','.
inline dimvaro::Separators separatorsFor(QChar decimal)
{
    return decimal == u',' ? dimvaro::commaSeparators : dimvaro::pointSeparators;
}
