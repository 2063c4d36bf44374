// The colour text notation: any text that reads as a colour writes a text that
// reads as the same colour and writes the same text again.
#include "check.h"
#include "settings/colortext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QColor> color = colorFromText(text);
    if (!color) return 0;
    const QString written = colorToText(*color);
    const std::optional<QColor> again = colorFromText(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *color);
    FUZZ_CHECK(colorToText(*again) == written);
    // A name of the table, or "$" and eight upper-case hex digits.
    FUZZ_CHECK(written.startsWith(QLatin1String("cl")) ||
               (written.size() == 9 && written.startsWith(QLatin1String("$00")) &&
                written.toUpper() == written));
    return 0;
}
