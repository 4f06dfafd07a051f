// Comments part in and out; the VML drawing is generated from the comments
// (a note is shown from the drawing's shape, its text comes from the comments
// part).
#include "generation/ooxml/comments.h"

#include <charconv>

#include "generation/ooxml/cell_ref.h"

namespace tabrivo::generation::ooxml::detail {

// Entries without a usable ref are dropped. Authors are read first because comments name them by
// index into that list.
std::vector<Comment> parse_comments(const XmlElement& root) {
  std::vector<std::string> authors;
  if (const XmlElement* list = root.child("authors"))
    for (const XmlElement* author : list->children_named("author")) authors.push_back(author->text_content());
  std::vector<Comment> comments;
  const XmlElement* list = root.child("commentList");
  if (list == nullptr) return comments;
  for (const XmlElement* element : list->children_named("comment")) {
    const std::string* ref = element->attribute("ref");
    if (ref == nullptr) continue;
    const CellRef cell = parse_cell_ref(*ref);
    if (cell.row == 0) continue;
    Comment comment;
    comment.row = cell.row;
    comment.column = cell.column;
    // A missing authorId, or one from_chars cannot parse, leaves 0 and so picks the first author.
    std::size_t author = 0;
    if (const std::string* id = element->attribute("authorId"))
      std::from_chars(id->data(), id->data() + id->size(), author);
    // An index past the list leaves the author as constructed.
    if (author < authors.size()) comment.author = authors[author];
    if (const XmlElement* text = element->child("text")) comment.text = *text;
    // Set even when there was no text child, so that comments_xml has a named element to write.
    comment.text.name = "text";
    comments.push_back(std::move(comment));
  }
  return comments;
}

// The authors element precedes the comments but is complete only after the last of them, so the
// comment list grows in its own string and is joined at the end.
std::string comments_xml(const std::vector<Comment>& comments) {
  std::vector<std::string> authors;
  std::string list;
  for (const Comment& comment : comments) {
    // The linear search gives each distinct author one index in order of first use: authors X, Y,
    // X get ids 0, 1, 0.
    std::size_t author = 0;
    while (author < authors.size() && authors[author] != comment.author) ++author;
    if (author == authors.size()) authors.push_back(comment.author);
    list += "<comment ref=\"" + cell_ref_text(comment.row, comment.column) + "\" authorId=\"" +
            std::to_string(author) + "\">";
    write_xml(comment.text, list);
    list += "</comment>";
  }
  std::string out(kXmlDeclaration);
  out += "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>";
  for (const std::string& author : authors) {
    out += "<author>";
    append_escaped_text(out, author);
    out += "</author>";
  }
  out += "</authors><commentList>" + list + "</commentList></comments>";
  return out;
}

// Writes one shape type, then for each comment a hidden note shape that refers to it. Ids continue
// from the sheet's block: sheet 2 starts at 2049.
std::string vml_drawing_xml(const std::vector<Comment>& comments, std::size_t sheet_number) {
  std::string out =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" +
      std::to_string(sheet_number) +
      "\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
      "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
  // Shape ids live in blocks of 1024 per drawing (the idmap data above).
  std::size_t shape_id = sheet_number * 1024 + 1;
  for (const Comment& comment : comments) {
    // The drawing counts rows and columns from 0, comments from 1. A 0 here would wrap around;
    // parse_comments skips refs that would give one.
    const std::uint32_t row = comment.row - 1;
    const std::uint32_t column = comment.column - 1;
    // The anchor lists left column, offset, top row, offset, right column, offset, bottom row,
    // offset. A note on B3 has row 2 and column 1 and gets "2, 15, 2, 2, 5, 15, 7, 16", so it
    // begins one column to the right of its cell. Row and Column tie the shape to the cell.
    out += "<v:shape id=\"_x0000_s" + std::to_string(shape_id++) +
           "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:80pt;margin-top:2pt;width:180pt;"
           "height:90pt;z-index:1;visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
           "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
           "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"/>"
           "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
           std::to_string(column + 1) + ", 15, " + std::to_string(row) + ", 2, " + std::to_string(column + 4) +
           ", 15, " + std::to_string(row + 5) + ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" +
           std::to_string(row) + "</x:Row><x:Column>" + std::to_string(column) + "</x:Column></x:ClientData></v:shape>";
  }
  out += "</xml>";
  return out;
}

}  // namespace tabrivo::generation::ooxml::detail
