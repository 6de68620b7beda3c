#pragma once
// Bytes in tests: written as hex text ("7B C8 7D") so that tables read like
// the wire.

#include <QByteArray>
#include <QMetaType>

#include <cstdint>
#include <span>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

inline ByteVector hexBytes(const char *hex)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return ByteVector(raw.begin(), raw.end());
}

inline QByteArray toHex(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex(' ').toUpper();
}

inline QByteArray toHex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

Q_DECLARE_METATYPE(ByteVector)
