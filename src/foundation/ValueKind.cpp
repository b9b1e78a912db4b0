/*
 * Sorts a Qt meta type into a coarse value kind. Integer types of every width, including char,
 * count as Whole; double and float as Fraction; string, byte array and QChar as Text; bool as
 * Truth; an invalid type as Unknown; and any other type as Other.
 */
#include "foundation/ValueKind.h"

TValueKind ValueKindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TValueKind::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return TValueKind::Fraction;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return TValueKind::Text;
    case QMetaType::Bool:
        return TValueKind::Truth;
    case QMetaType::UnknownType:
        return TValueKind::Unknown;
    default:
        return TValueKind::Other;
    }
}
