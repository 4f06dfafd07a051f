// Cell comments: the comments part (xl/commentsN.xml) and the legacy VML
// drawing (xl/drawings/vmlDrawingN.vml) Excel needs to show them.
#pragma once

#include <string>
#include <vector>

#include "generation/ooxml/worksheet.h"
#include "generation/ooxml/xml_tree.h"

namespace tabrivo::generation::ooxml::detail {

// Reads <comments>: authors and commentList/comment (ref, authorId, text).
std::vector<Comment> parse_comments(const XmlElement& root);

std::string comments_xml(const std::vector<Comment>& comments);
// `sheet_number` keeps shape ids unique across the sheets of one workbook.
std::string vml_drawing_xml(const std::vector<Comment>& comments, std::size_t sheet_number);

}  // namespace tabrivo::generation::ooxml::detail
