#pragma once

namespace StationApplication {

/*!
 * Which tools list the screens ask for with one number: the tool type
 * (-1 for every tool, 0 to 8 for one type), with bit 7 (0x80) set for the
 * second list of that type, the tools that can restore a backup.
 */
struct ToolsModelQuery
{
    static constexpr int c_secondListFlag = 0x80;
    static constexpr int c_lowestType = -1;
    static constexpr int c_highestType = 8;

    int type = c_lowestType;
    bool secondList = false;
    //! False for a type outside -1 to 8.
    bool valid = false;

    static constexpr ToolsModelQuery decode(int toolType)
    {
        ToolsModelQuery query;
        // -1, every tool, is the one negative type; its bits mean nothing.
        query.secondList = toolType >= 0 && (toolType & c_secondListFlag) != 0;
        query.type = query.secondList ? toolType - c_secondListFlag : toolType;
        query.valid = query.type >= c_lowestType && query.type <= c_highestType;
        return query;
    }
};

} // namespace StationApplication
