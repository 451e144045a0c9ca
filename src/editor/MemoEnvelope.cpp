// The editor window's envelope command.
#include "MemoFrm.h"

#include "EnvelopeFrm.h"
#include "FontHndl.h"

namespace {

QStringList addressLines(const TAddressBlock &block)
{
    // Empty lines are dropped, so an address with a blank line in the middle prints without a gap.
    QStringList lines;
    for (const QString &line : block.Lines) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

EnvelopeText envelopeText(const TAddressBlock &block, const TFontSetting &setting)
{
    EnvelopeText text;
    text.lines = addressLines(block);
    text.font.setFamilies({setting.FontName});
    // The point size is at least 1, so a stored size of 0 or less still gives a usable font.
    text.font.setPointSize(qMax(1, int(setting.FontSize)));
    text.font.setBold(setting.FontBold);
    text.font.setItalic(setting.FontItalic);
    text.font.setUnderline(setting.FontUnderline);
    text.font.setStrikeOut(setting.FontStrikeout);
    text.color = ColorFromIndex(setting.FontColor);
    return text;
}

} // namespace

// The recipient in the stored address font, the return address in the startup font.
void TMemoForm::PrintEnvelope1Click()
{
    // An address font with no name counts as unset: the defaults are applied first, then the
    // INITIAL ADDRESS setting is read over them.
    if (AddressFont.FontName.isEmpty()) {
        SetDefaultAddressFont();
        AddressFont = ReadFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    }
    Envelope envelope;
    envelope.recipient = envelopeText(Address, AddressFont);
    envelope.returnAddress = envelopeText(ReturnAddress, StartupFont);
    // The return address prints only when one is stored, and the envelope starts at the first
    // listed size.
    envelope.printReturnAddress = !ReturnAddress.isEmpty();
    envelope.size = envelopeSizes().constFirst();
    TEnvelopeForm form(envelope, Printer(), this);
    form.setObjectName(QStringLiteral("EnvelopeForm"));
    form.exec();
}
