/*
 * Builds the fixed catalogue of named cell-editor descriptions for grid columns, and lets callers
 * find one by name or list all the names. Three local builders fill a TRepositoryItem: spin gives
 * a bounded integer editor, simple gives a kind with an alignment, and combo gives a fixed list of
 * value and caption pairs. The mask and picture items need fields those builders do not take, so
 * they are completed by hand after the list. items() keeps the catalogue in a function-local
 * static, so it is built on first use and the pointers that Item returns stay valid for the rest
 * of the program.
 */
#include "core/grid/GridItems.h"

#include <initializer_list>
#include <utility>

namespace {

// Min and Max are qint64, so the unsigned 32-bit bound 4294967295 fits as well as the int bound
// 2147483647. Flags that are not given stay false, and the default alignment is centred.
TRepositoryItem spin(const char *name, qint64 min, qint64 max,
                     Qt::Alignment align = Qt::AlignCenter, bool hideZero = false,
                     bool clearOnDelete = false, bool readOnly = false)
{
    TRepositoryItem i;
    i.Name = QLatin1String(name);
    i.EditKind = TRepositoryItem::Spin;
    i.Min = min;
    i.Max = max;
    i.Align = align;
    i.HideZero = hideZero;
    i.ClearOnDelete = clearOnDelete;
    i.ReadOnly = readOnly;
    return i;
}

// Only the name, kind and alignment are set; every other field keeps its TRepositoryItem default.
TRepositoryItem simple(const char *name, TRepositoryItem::Kind kind, Qt::Alignment align = Qt::AlignCenter)
{
    TRepositoryItem i;
    i.Name = QLatin1String(name);
    i.EditKind = kind;
    i.Align = align;
    return i;
}

// Captions are given as UTF-8 literals and converted with fromUtf8, so non-Latin captions arrive
// intact; the alignment keeps the item default.
TRepositoryItem combo(const char *name, std::initializer_list<std::pair<QVariant, const char *>> values)
{
    TRepositoryItem i;
    i.Name = QLatin1String(name);
    i.EditKind = TRepositoryItem::ImageCombo;
    // Values keep the order in which the pairs are listed, and that order is the one stored.
    for (const auto &v : values)
        i.Values.append({v.first, QString::fromUtf8(v.second)});
    return i;
}

QList<TRepositoryItem> makeItems()
{
    // R and C are short forms of the two alignments used through the list below.
    const Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment C = Qt::AlignCenter;
    // After the alignment, the positional flags are hideZero, clearOnDelete and readOnly. For
    // example, eriSpinItemHour passes R, false, true, which gives a right-aligned editor with zero
    // shown and the value cleared on delete. Combo keys are QVariant, so erTFDTCongestion stores
    // string keys while the other combos store ints.
    QList<TRepositoryItem> l = {
        spin("cxEditRepositorySpinItem", 0, 2147483647),
        spin("cxEditRepositorySpinItemAlignRight", 0, 2147483647, R),
        spin("cxEditRepositorySpinItemOneMin", 1, 2147483647),
        spin("cxEditRepositorySpinItemReadOnly", 0, 2147483647, C, false, false, true),
        spin("cxEditRepositorySpinItemHideZero", 0, 2147483647, C, true),
        spin("cxEditRepositorySpinItemHideZeroMinZero", 0, 2147483647, R, true),
        spin("cxEditRepositorySpinItemPhase", 1, 8),
        spin("cxEditRepositorySpinItem16Phase", 1, 16),
        spin("cxEditRepositorySpinItem1to10", 1, 10),
        spin("cxEditRepositorySpinItemSAMerge", 1, 4),
        spin("cxEditRepositorySpinItemTFDT2004", 1, 32),
        spin("cxEditRepositorySpinItemTFDT2010", 1, 64),
        spin("cxEditRepositorySpinItemTFDT", 1, 128),
        spin("cxEditRepositorySpinItemTFDT_INDIRECT", 1, 64),
        spin("cxEditRepositorySpinItem2Digit", 0, 99, R),
        spin("cxEditRepositorySpinItem3Digit", 0, 999, R),
        spin("cxEditRepositorySpinItem4Digit", 0, 9999, R),
        spin("cxEditRepositorySpinItem5Digit", 0, 99999, R),
        spin("cxEditRepositorySpinItem7Bit", 0, 7),
        spin("cxEditRepositorySpinItem8Bit", 0, 8),
        spin("cxEditRepositorySpinItem1Byte", 0, 255),
        spin("eriSpinItem1ByteAlignRight", 0, 255, R),
        spin("cxEditRepositorySpinItem2Byte", 0, 65535),
        spin("cxEditRepositorySpinItem4Byte", 0, 4294967295LL),
        spin("cxEditRepositorySpinItemMonth", 0, 12, C, true),
        spin("cxEditRepositorySpinItemDay", 0, 31, C, true),
        spin("erSpinItemHourAlignCenter", 0, 23),
        spin("erSpinItemMinAlignCenter", 0, 59),
        spin("eriSpinItemMonth", 0, 12, C, true, true),
        spin("eriSpinItemDay", 0, 31, C, true, true),
        spin("eriSpinItemHour", 0, 23, R, false, true),
        spin("eriSpinItemMin", 0, 59, R, false, true),
        spin("eriSpinItemSchdIndex", 1, 10),
        spin("eriSpinItemMsgIndex", 1, 16),
        simple("cxEditRepositoryTextItem", TRepositoryItem::Text),
        simple("cxEditRepositoryTextItemAlignRight", TRepositoryItem::Text, R),
        simple("cxEditRepositoryTextItemAlignLeft", TRepositoryItem::Text, Qt::AlignLeft | Qt::AlignVCenter),
        simple("cxEditRepositoryCheckBoxItem", TRepositoryItem::Check),
        simple("cxEditRepositoryCurrencyItemAlignRight", TRepositoryItem::Currency, R),
        simple("cxEditRepositoryDateItem", TRepositoryItem::Date),
        simple("cxEditRepositoryDateTimeItem", TRepositoryItem::DateTime),
        combo("eriImageComboBoxRing", {{1, "A Ring"}, {2, "B Ring"}}),
        combo("eriImageComboBoxItemRing", {{1, "A"}, {2, "B"}}),
        combo("erTFDTCongestion", {{"-", "-"}, {"1", "극심정체"}, {"2", "정체"}, {"3", "지체"}, {"4", "소통원활"}}),
        combo("cxEditRepositoryImageComboBoxPPCControlMode", {{0, "주기변경"}, {1, "직접제어"}}),
        combo("eriAppEmergencyStatus", {{0, "요청"}, {1, "진행"}, {2, "완료"}}),
        combo("eriImageComboBoxItemWeek",
              {{0, "-"}, {1, "일요일"}, {2, "월요일"}, {3, "화요일"}, {4, "수요일"}, {5, "목요일"},
               {6, "금요일"}, {7, "토요일"}, {8, "공휴일(휴일계획에 지정된 휴일)"}, {9, "모든 주중(월-금)"},
               {10, "모든 주말(토, 일)"}, {11, "매 월 격주 첫 번째 토요일"}, {12, "매 월 격주 두 번째 토요일"}}),
        combo("eriImageComboBoxItemSchdDirection",
              {{0, "미사용"}, {1, "북쪽"}, {2, "동쪽"}, {3, "남쪽"}, {4, "서쪽"}, {5, "북동"}, {6, "남동"},
               {7, "남서"}, {8, "북서"}, {9, "전방향"}}),
        combo("eriImageComboBoxItemMsgDirection",
              {{0, "미사용"}, {1, "북쪽"}, {2, "동쪽"}, {3, "남쪽"}, {4, "서쪽"}, {5, "북동"}, {6, "남동"},
               {7, "남서"}, {8, "북서"}}),
        combo("eriImageComboBoxItemSchdType",
              {{0, "미사용"}, {1, "일반"}, {2, "교통"}, {3, "긴급"}, {4, "일반+교통"}, {5, "일반+긴급"},
               {6, "교통+긴급"}, {7, "일반+교통+긴급"}}),
        combo("eriImageComboBoxItemMsgType", {{0, "미사용"}, {1, "일반"}, {2, "교통"}, {3, "긴급"}}),
        combo("eriImageComboBoxItemAppearType", {{0, "바로"}, {1, "좌"}, {2, "상"}, {3, "하"}}),
        combo("eriImageComboBoxItemDisappearType", {{0, "바로"}, {1, "좌"}, {2, "하"}, {3, "상"}}),
        combo("eriImageComboBoxItemDispMode",
              {{0, "미사용"}, {1, "이전메세지무시하고 즉시 표출"}, {2, "이전메세지 표출 종료후 표출"}}),
        combo("eriImageComboBoxItemFont", {{0, "기본"}, {1, "폰트1"}, {2, "폰트2"}, {3, "폰트3"}}),
        combo("eriImageComboBoxItemColor", {{0, "검정"}, {1, "적색"}, {2, "녹색"}, {3, "황색"}}),
        combo("eriImageComboBoxItemBlink", {{0, "사용안함"}, {1, "사용함"}}),
        combo("eriImageComboBoxItemFuncType", {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}),
        combo("eriImageComboBoxItemType2004",
              {{0, "8각"}, {1, "32각"}, {2, "원형"}, {3, "루프호환"}, {4, "MAGNETIC"}, {5, "영상"}, {6, "기타"}}),
        combo("eriImageComboBoxItemType2010",
              {{0, "8각"}, {1, "32각"}, {2, "원형"}, {3, "LONG LOOP"}, {4, "점형 검지기"}, {5, "영상"},
               {6, "기타"}, {7, "에러"}}),
        combo("eriImageComboBoxItemUse",
              {{1, "직진"}, {2, "좌회전"}, {3, "대기길이"}, {4, "앞막힘"}, {5, "좌회전대기"},
               {6, "쌍루프(상류)"}, {7, "쌍루프(하류)"}, {8, "기타"}}),
        combo("eriImageComboBoxItemDir",
              {{1, "북"}, {2, "동"}, {3, "남"}, {4, "서"}, {5, "북동"}, {6, "남동"}, {7, "남서"}, {8, "북서"}}),
        combo("erTFDTSimpleDir",
              {{1, "북"}, {2, "동"}, {3, "남"}, {4, "서"}, {5, "북동"}, {6, "남동"}, {7, "남서"}, {8, "북서"}}),
    };
    // A mask item carries its Pattern; here the regular expression [0-9]{10} describes a run of
    // ten digits.
    TRepositoryItem linkId = simple("cxEditRepositoryMaskItemLinkID", TRepositoryItem::Mask);
    linkId.Pattern = QStringLiteral("[0-9]{10}");
    l << linkId;
    TRepositoryItem phil = simple("eriMaskItemP_3L_Phil", TRepositoryItem::Mask);
    phil.Pattern = QStringLiteral("0?[0,1,2,3,4,8]");
    l << phil;
    // Both picture items are read-only and list their values by hand. This one holds the ints 1 to
    // 8, 17 and 18, each captioned with its own number.
    TRepositoryItem mvmt = simple("cxEditRepositoryImageComboBoxMvmt", TRepositoryItem::MvmtPicture);
    mvmt.ReadOnly = true;
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 17, 18})
        mvmt.Values.append({v, QString::number(v)});
    l << mvmt;
    TRepositoryItem mvmtText = simple("cxEditRepositoryImageComboBoxMvmtText", TRepositoryItem::MvmtPicture);
    mvmtText.ReadOnly = true;
    // Unlike the item above, these keys are strings "1" to "10" rather than ints, and an empty key
    // with an empty caption follows them.
    for (int v = 1; v <= 10; ++v)
        mvmtText.Values.append({QString::number(v), QString::number(v)});
    mvmtText.Values.append({QString(QLatin1String("")), QString()});
    l << mvmtText;
    return l;
}

const QList<TRepositoryItem> &items()
{
    // A function-local static is initialised once, on the first call, and in C++11 that is
    // thread-safe; every later call returns the same list.
    static const QList<TRepositoryItem> i = makeItems();
    return i;
}

} // namespace

namespace GridResources {

const TRepositoryItem *Item(const QString &name)
{
    // The search is linear and compares names exactly and case-sensitively; the first match wins,
    // and an unknown name gives nullptr.
    for (const TRepositoryItem &i : items())
        if (i.Name == name)
            return &i;
    return nullptr;
}

QStringList ItemNames()
{
    QStringList l;
    // Names come out in catalogue order: spin items first, then simple, combo, mask and picture
    // items.
    for (const TRepositoryItem &i : items())
        l << i.Name;
    return l;
}

} // namespace GridResources
