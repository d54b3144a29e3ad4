#pragma once

#include <QString>

/*!
 * How the inputs of a step's actions combine into one condition, from the
 * step map's "combination": "AND" every input active, "OR" at least one,
 * "XOR" exactly one. The names are compared exactly; an empty or unknown
 * name (such as "and") is "AND". Shared by the steps that watch inputs.
 */
class DStepInputCombination
{
public:
    enum Mode : int { CeAnd = 0, CeOr = 1, CeXor = 2 };

    static Mode fromName(const QString &name)
    {
        if (name == QLatin1String("OR"))
            return CeOr;
        if (name == QLatin1String("XOR"))
            return CeXor;
        return CeAnd;
    }

    //! Whether \a active inputs out of one per action of \a actions meet \a mode.
    static bool isMet(Mode mode, int active, int actions)
    {
        switch (mode) {
        case CeOr:
            return active >= 1;
        case CeXor:
            return active == 1;
        case CeAnd:
            break;
        }
        return active == actions;
    }
};
