#pragma once
// Builds interface files for tests, line by line, independently of the
// program's record writer: records with their value and text lines, and the
// damaged forms a reader must survive (raw lines, CRLF, no last line end).

#include <string>
#include <string_view>
#include <vector>

namespace ifbuild {

class FileBuilder {
public:
    // A record: identifier line, continuation lines (zeros after the last
    // value), then the text lines as given. A TEXT or DATE text line is
    // written whole (72 columns); any other text line behind 8 blanks, cut
    // to 64 characters.
    FileBuilder& record(std::string_view identifier, const std::vector<double>& values,
                        const std::vector<std::string>& text = {});
    FileBuilder& raw(std::string_view line);  // a line exactly as given
    FileBuilder& crlf(bool on = true);        // line ends CR LF from here on
    FileBuilder& no_last_line_end(bool on = true);

    std::string text() const;                   // the file's bytes
    bool write(const std::string& path) const;  // false when the file could not be written

    // One value field, 1PE16.8.
    static std::string field(double value);

private:
    struct Line {
        std::string text;
        bool crlf = false;
    };
    std::vector<Line> lines_;
    bool crlf_ = false;
    bool no_last_line_end_ = false;
};

// Reads a description and builds its file: one entry a line.
//   # ...                    a comment
//   NAME v1 v2 ...           a record (NAME as written, at most 8 characters;
//                            "-" stands for a blank identifier)
//   > text                   a text line of the record above
//   RAW text                 a line as given (after "RAW ")
//   CRLF | NOEOL             line ends CR LF from here on | no last line end
//   REPEAT n ... END         the lines between, n times; in them "@" is the
//                            turn (1 .. n) and "@+k" the turn plus k
// false with a message in error for a line it cannot take.
bool build_from_description(std::string_view description, FileBuilder& builder, std::string& error);

}  // namespace ifbuild
