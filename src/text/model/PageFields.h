#pragma once

class QString;
class RichDocument;

// Fields whose text depends on the page they are drawn on: PAGE, NUMPAGES and SECTIONPAGES.
namespace PageFields {

// Whether a field of this name shows a page number or count.
bool isPageField(const QString &name);

// Puts the page's number and the page count into the page fields of a header or footer before
// it is drawn; leaves text that is already right untouched.
void update(RichDocument &part, int page, int pageCount);

} // namespace PageFields
