/*
 * Maps RTF control word names to Word values through a hash table that is built on first use and
 * then only read. Most entries come from the W macro, whose key is the enum member's own spelling.
 * Further entries fold several spellings into one value: synonyms, numbering styles, underline and
 * border variants, and a set of destination names that all become skipDestination. lookup() turns
 * a token's name into a Word, and isFormattingWord() then sorts the result into formatting words
 * and all others.
 */
#include "RtfParser.h"

#include <string_view>

namespace RtfParsing {

const std::unordered_map<std::string_view, Word> &wordTable()
{
    // The static local is initialised once, by the immediately invoked lambda, and C++ makes that
    // initialisation thread-safe. Keys are string_views of string literals, which live for the
    // whole program, so no key can dangle.
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t;
// #name stringizes the identifier, so each key is exactly the enum member's spelling. Names added
// as strings further down need no member of their own, which also lets a C++ keyword such as do be
// a key.
#define W(name) t.emplace(#name, Word::name)
        // The commas chain several emplace calls into one statement. The effect is the same as
        // writing one statement per call.
        W(fonttbl), W(colortbl), W(stylesheet), W(info), W(pict), W(field), W(fldinst), W(fldlock),
                W(listtable), W(listoverridetable), W(list), W(listid);
        W(listlevel), W(levelnfc), W(levelstartat), W(leveltext), W(levelfollow), W(listoverride);
        W(ls), W(ilvl), W(listtext), W(chftn);
        W(fldrslt), W(header), W(headerl), W(headerr), W(headerf), W(footer), W(footerl);
        W(footerr), W(footerf), W(footnote), W(shppict), W(nonshppict), W(shp), W(shpinst);
        W(shprslt), W(shptxt), W(bkmkstart), W(bkmkend), W(upr), W(ud), W(pn), W(pntxta);
        W(pntxtb), W(object), W(objdata), W(result);
        W(pnlvl), W(pnlvlblt), W(pnlvlbody), W(pnlvlcont), W(pndec), W(pnucrm), W(pnlcrm);
        W(pnucltr), W(pnlcltr), W(pnstart), W(pnf), W(pnindent);
        W(ansi), W(mac), W(pc), W(pca), W(ansicpg), W(deff), W(uc), W(u), W(bin), W(paperw);
        W(paperh), W(margl), W(margr), W(margt), W(margb), W(headery), W(footery), W(pgwsxn);
        W(pghsxn), W(marglsxn), W(margrsxn), W(margtsxn), W(margbsxn), W(sect), W(sectd);
        W(sbknone), W(titlepg), W(facingp), W(sbkcol), W(s), W(cs), W(ds), W(ts), W(sbasedon);
        W(f), W(fcharset), W(cpg), W(red), W(green), W(blue);
        W(plain), W(b), W(i), W(ul), W(ulnone), W(strike), W(sub), W(super), W(nosupersub);
        W(up), W(dn), W(fs), W(cf), W(cb), W(highlight), W(v), W(caps), W(scaps);
        W(pard), W(par), W(line), W(tab), W(page), W(ql), W(qc), W(qr), W(qj), W(li), W(ri);
        W(fi), W(sb), W(sa), W(sl), W(slmult), W(tx), W(tqr), W(tqc), W(tqdec), W(intbl);
        W(tldot), W(tlmdot), W(tlhyph), W(tlul), W(tlth), W(tleq);
        W(itap), W(pagebb), W(brdrt), W(brdrb), W(brdrl), W(brdrr), W(box), W(brdrw);
        W(brdrcf), W(brsp), W(brdrnone);
        W(trowd), W(trgaph), W(trleft), W(trql), W(trqc), W(trqr), W(trrh), W(trpaddl);
        W(trpaddt), W(trpaddb), W(trpaddr), W(clpadl), W(clpadt), W(clpadb), W(clpadr);
        W(clbrdrt), W(clbrdrl), W(clbrdrb), W(clbrdrr), W(trbrdrt), W(trbrdrl), W(trbrdrb);
        W(trbrdrr), W(trbrdrh), W(trbrdrv), W(brdrs), W(brdrdb), W(brdrdot), W(brdrdash);
        W(clvertalt), W(clvertalc), W(clvertalb), W(clcbpat), W(clcfpat), W(clshdng);
        W(cellx), W(cell), W(row), W(nestcell), W(nestrow);
        W(emdash), W(endash), W(emspace), W(enspace), W(qmspace), W(bullet), W(lquote);
        W(rquote), W(ldblquote), W(rdblquote), W(zwj), W(zwnj), W(chdate), W(chtime);
        W(pngblip), W(jpegblip), W(dibitmap), W(wmetafile), W(emfblip), W(wbitmap), W(picw);
        W(pich), W(picwgoal), W(pichgoal), W(picscalex), W(picscaley);
#undef W
        // Synonyms and destinations whose content is never shown.
        t.emplace("lin", Word::li);
        t.emplace("rin", Word::ri);
        t.emplace("qd", Word::qj);
        t.emplace("chcbpat", Word::cb);
        t.emplace("striked", Word::strike);
        // These border styles are all read as a single solid line.
        for (const char *name : {"brdrth", "brdrhair", "brdrsh", "brdrtriple", "brdrengrave"})
            t.emplace(name, Word::brdrs);
        t.emplace("brdrdashsm", Word::brdrdash);
        t.emplace("pntext", Word::listtext);
        // These numbering styles are all read as decimal numbering.
        for (const char *name : {"pncard", "pnord", "pnordt"})
            t.emplace(name, Word::pndec);
        // Every underline variant collapses to ul. Text stays underlined, but the style of the
        // line is not kept.
        for (const char *name : {"ulw",
                                 "uld",
                                 "uldb",
                                 "ulth",
                                 "uldash",
                                 "uldashd",
                                 "uldashdd",
                                 "ulhwave",
                                 "ulldash",
                                 "ulthd",
                                 "ulthdash",
                                 "ulthdashd",
                                 "ulthdashdd",
                                 "ulthldash",
                                 "ululdbwave",
                                 "ulwave",
                                 "ulhair"})
            t.emplace(name, Word::ul);
        // Destinations whose whole group is skipped. They include document information such as
        // author and title, annotations, index and table-of-contents entries, and theme or XML
        // data.
        for (const char *name : {"annotation",
                                 "atnid",
                                 "atnauthor",
                                 "atndate",
                                 "atnref",
                                 "ftnsep",
                                 "ftnsepc",
                                 "aftnsep",
                                 "aftnsepc",
                                 "xe",
                                 "tc",
                                 "txe",
                                 "do",
                                 "template",
                                 "docvar",
                                 "revtbl",
                                 "rsidtbl",
                                 "objclass",
                                 "objname",
                                 "fldtype",
                                 "datafield",
                                 "themedata",
                                 "colorschememapping",
                                 "latentstyles",
                                 "datastore",
                                 "xmlnstbl",
                                 "filetbl",
                                 "generator",
                                 "pgdsctbl",
                                 "nesttableprops",
                                 "listpicture",
                                 "author",
                                 "operator",
                                 "title",
                                 "subject",
                                 "keywords",
                                 "comment",
                                 "doccomm",
                                 "falt",
                                 "panose",
                                 "userprops",
                                 "mmathPr",
                                 "background",
                                 "fchars",
                                 "lchars",
                                 "pgptbl",
                                 "protusertbl",
                                 "bkmkcolf",
                                 "bkmkcoll",
                                 "nonesttables"})
            t.emplace(name, Word::skipDestination);
        return t;
    }();
    return table;
}

// The string_view wraps the token's bytes without copying them. The match is exact and
// case-sensitive, and anything not in the table gives Word::Unknown. A name the tokenizer cut at
// 32 letters is looked up in its cut form.
Word lookup(QByteArrayView name)
{
    const auto &table = wordTable();
    const auto it = table.find(std::string_view(name.data(), size_t(name.size())));
    return it == table.end() ? Word::Unknown : it->second;
}

// True for character words (weight, style, underline, script, font, size, colours, hidden, caps)
// and for paragraph words (alignment, indents, spacing, tab stops and leaders, page break before,
// borders). False for everything else, including plain, pard, destinations and Unknown.
bool isFormattingWord(Word word)
{
    switch (word) {
    case Word::b:
    case Word::i:
    case Word::ul:
    case Word::ulnone:
    case Word::strike:
    case Word::sub:
    case Word::super:
    case Word::nosupersub:
    case Word::up:
    case Word::dn:
    case Word::f:
    case Word::fs:
    case Word::cf:
    case Word::cb:
    case Word::highlight:
    case Word::v:
    case Word::caps:
    case Word::scaps:
    case Word::ql:
    case Word::qc:
    case Word::qr:
    case Word::qj:
    case Word::li:
    case Word::ri:
    case Word::fi:
    case Word::sb:
    case Word::sa:
    case Word::sl:
    case Word::slmult:
    case Word::tx:
    case Word::tqr:
    case Word::tqc:
    case Word::tqdec:
    case Word::tldot:
    case Word::tlmdot:
    case Word::tlhyph:
    case Word::tlul:
    case Word::tlth:
    case Word::tleq:
    case Word::pagebb:
    case Word::brdrt:
    case Word::brdrb:
    case Word::brdrl:
    case Word::brdrr:
    case Word::box:
    case Word::brdrw:
    case Word::brdrcf:
    case Word::brsp:
    case Word::brdrnone:
        return true;
    default:
        return false;
    }
}

} // namespace RtfParsing
