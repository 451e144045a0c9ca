#pragma once

#include "DocumentIO.h"
#include "RichEdit.h"

// Switches the control's load or save format for one operation; the previous format comes
// back when the scope ends, whatever the operation's outcome.
class FormatScope
{
public:
    enum Direction { Load, Save };

    FormatScope(RichEdit &edit, Direction direction, DocumentIO::Format format)
        : m_edit(edit)
        , m_direction(direction)
        , m_previous(direction == Load ? edit.textLoadFormat() : edit.textSaveFormat())
    {
        set(format);
    }
    ~FormatScope() { set(m_previous); }
    FormatScope(const FormatScope &) = delete;
    FormatScope &operator=(const FormatScope &) = delete;

private:
    void set(DocumentIO::Format format)
    {
        if (m_direction == Load)
            m_edit.setTextLoadFormat(format);
        else
            m_edit.setTextSaveFormat(format);
    }

    RichEdit &m_edit;
    Direction m_direction;
    DocumentIO::Format m_previous;
};
