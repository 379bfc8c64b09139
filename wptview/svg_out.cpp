/*
 * Escapes text for XML and writes the opening of an SVG document, leaving the svg element open for
 * the caller to close.
 */
#include "svg_out.h"

std::string xmlEscaped(const std::string& text) {
  std::string out;
  // Each character of the input is read once, so an ampersand that an escape brings in is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void writeSvgStart(SvgOut& out, double width, double height, const std::string& escapedTitle) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height
      << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n"
      << "<title>" << escapedTitle << "</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

