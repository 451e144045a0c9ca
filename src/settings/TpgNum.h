#pragma once

#include <QString>
#include <memory>

// The page-numbering settings (section "PAGE NUMBERS").
class TPgNumInfo
{
public:
    bool PrintPageNumbers = false;
    quint8 Alignment = 0;    // 0 centre, 1 left, 2 right
    quint8 HeaderFooter = 1; // 0 header band, 1 footer band
    quint8 FontSize = 10;
    quint8 FontColor = 15;
    QString FontName = QStringLiteral("Arial"); // at most 20 characters
    bool FontBold = false;
    bool FontItalic = false;
    bool DrawLine = true;
    QString TextBefore = QStringLiteral("page "); // at most 80 characters
    QString TextAfter;                            // at most 80 characters
    quint8 StartPage = 2;
};

extern std::unique_ptr<TPgNumInfo> PgNumInfo;

void EnsurePgNumInfo();
void LoadPgNumInfo(TPgNumInfo &info);
void SavePgNumInfo(const TPgNumInfo &info);
void FreePgNumInfo();
