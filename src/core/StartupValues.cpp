/*
 * Builds texts and lists for the program's start: a proposed serial number, combo box items,
 * history captions and the menu entry of a timer period. Number lists that start at 0 have each
 * number at the index of the same value, and callers may rely on that match, so items must not be
 * inserted carelessly. FixedComboLists builds its lists at the first call and returns the same
 * object afterwards; a list is found in it by its control name.
 */
#include "core/StartupValues.h"

#include <algorithm>

QString DefaultSerialNo(QDate today) {
    static const char* const kMonthCodes = "123456789XYZ";
    const QString year = QString::number(today.year() % 100).rightJustified(2, QLatin1Char('0'));
    // Months count from 1 and the string from 0. The date must be valid, since month() is 0 for an
    // invalid one. November 2024 gives 00024Y0001.
    const QChar month = QLatin1Char(kMonthCodes[today.month() - 1]);
    return QStringLiteral("000") + year + month + QStringLiteral("0001");
}

// The 15 names line up with the 15 density steps from 70 % to 140 %; the last step has no name.
QStringList InitialDensityPaperNames() {
    return {QStringLiteral("1"),      QStringLiteral("2"),  QStringLiteral("3"),
            QStringLiteral("4"),      QStringLiteral("5"),  QStringLiteral("6"),
            QStringLiteral("F230AA"), QStringLiteral("8"),  QStringLiteral("9"),
            QStringLiteral("10"),     QStringLiteral("11"), QStringLiteral("12"),
            QStringLiteral("13"),     QStringLiteral("14"), QString()};
}

// A number longer than the width is kept whole.
QString RightAligned(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

namespace {

QStringList NumberItems(int from, int to, int width) {
    QStringList items;
    items.reserve(to - from + 1);
    for (int i = from; i <= to; ++i) {
        items.append(RightAligned(i, width));
    }
    return items;
}

// " 201 (28.14V)": the threshold index on a 0.14 V scale, volts as "00.00".
QStringList VoltageItems() {
    QStringList items;
    for (int i = 0; i <= 255; ++i) {
        // Whole hundredths of a volt avoid floating-point rounding: index 5 gives 70, shown as
        // 00.70.
        const int hundredths = i * 14;
        items.append(RightAligned(i, 4) + QStringLiteral(" (") +
                     QString::number(hundredths / 100).rightJustified(2, QLatin1Char('0')) +
                     QLatin1Char('.') +
                     QString::number(hundredths % 100).rightJustified(2, QLatin1Char('0')) +
                     QStringLiteral("V)"));
    }
    return items;
}

QStringList LineFeedDotItems() {
    QStringList items{QStringLiteral("   0"), QStringLiteral("   1 dot")};
    for (int i = 2; i <= 255; ++i) {
        items.append(RightAligned(i, 4) + QStringLiteral(" dots"));
    }
    return items;
}

QStringList PrintAreaItems() {
    QStringList items = NumberItems(0, 576, 4);
    // Widths that match a whole number of font A columns show that number.
    for (const auto& [dots, columns] : {std::pair{360, 30}, {384, 32}, {504, 42}, {576, 48}}) {
        items[dots] = RightAligned(dots, 4) + QStringLiteral(" (") + QString::number(columns) +
                      QLatin1Char(')');
    }
    return items;
}

// The list is taken by value, so the caller's own stays unchanged. The new first item moves the
// others down by one: in front of 0 to 255 it puts 5 at index 6, in front of 1 to 255 at index 5.
QStringList WithFirst(const QString& first, QStringList rest) {
    rest.prepend(first);
    return rest;
}

std::vector<FixedComboList> BuildFixedComboLists() {
    const QStringList voltages = VoltageItems();
    const QStringList lineFeeds = LineFeedDotItems();
    const QStringList bytes = NumberItems(0, 255, 4);
    const QStringList dots = NumberItems(0, 576, 4);
    return {
        {QStringLiteral("CboCVHighVolt"), voltages},
        {QStringLiteral("CboCVLowVolt"), voltages},
        {QStringLiteral("CboCVLFPower"), lineFeeds},
        {QStringLiteral("CboCVLFStart"), lineFeeds},
        {QStringLiteral("CboCVLFCover"), lineFeeds},
        {QStringLiteral("CboCVLFCut"), lineFeeds},
        {QStringLiteral("CboPCRightSPC"), bytes},
        {QStringLiteral("CboPCBCHeight"), bytes},
        {QStringLiteral("CboPCKnjSpaceL"), bytes},
        {QStringLiteral("CboPCKnjSpaceR"), bytes},
        {QStringLiteral("CboPCLFPitch"), WithFirst(QStringLiteral(" 1/6 inch"), bytes)},
        {QStringLiteral("CboPCLeftMargin"), dots},
        {QStringLiteral("CboPCPrintArea"), PrintAreaItems()},
        {QStringLiteral("CboPCCalcPitchX"),
         WithFirst(QStringLiteral(" 203"), NumberItems(1, 255, 4))},
        {QStringLiteral("CboPCCalcPitchY"),
         WithFirst(QStringLiteral(" 360"), NumberItems(1, 255, 4))},
        {QStringLiteral("CboPrintNVBI"), NumberItems(1, 255, 4), 0},
        {QStringLiteral("CboTestPrnRepeat"), NumberItems(1, 99, 3), 0},
    };
}

}  // namespace

const std::vector<FixedComboList>& FixedComboLists() {
    static const std::vector<FixedComboList> lists = BuildFixedComboLists();
    return lists;
}

bool IsManagementStartOption(const QString& commandLine, const QString& option) {
    // Without the first test, a start with no arguments would match an option that is not set.
    return !option.isEmpty() && commandLine == option;
}

QString HistoryCaption(int index, const QString& path, bool lowerCase) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    if (lowerCase) {
        name = name.toLower();
    }
    return QLatin1Char('&') + QString::number(index, 16).toUpper() + QStringLiteral(") ") + name;
}

int SignalTimingEntry(int signalTimerMs) {
    const auto* it = std::find(kSignalTimings.begin(), kSignalTimings.end(), signalTimerMs);
    // A period of 1000 gives entry 2; 700 is not in the list and gives 0.
    return it == kSignalTimings.end() ? 0 : static_cast<int>(it - kSignalTimings.begin());
}
