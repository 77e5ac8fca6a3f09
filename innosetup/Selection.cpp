/*
 * Works out which file entries a default installation would install by evaluating their language,
 * component and task conditions. DefaultInstallation settles the language, the setup type, the
 * components, the tasks and then the files, in that order, because a later step tests names the
 * earlier ones chose. Conditions go through EvaluateSelection, which runs a small recursive
 * descent parser that computes the value while it reads. Names are compared in ASCII lower case
 * throughout, so lists must be lowered before they are searched.
 */
#include "Selection.h"

#include "setup/SetupData.h"
#include "util/Text.h"

#include <algorithm>
#include <cctype>

namespace inno {

namespace {

// Holds one token of lookahead in m_token: each rule is entered with its first token already read
// and leaves the first token it did not use. Both arguments are kept by reference and must outlive
// the parser.
class Parser {
public:
    // The names in `selected` must already be in lower case, since tokens are lowered as they are
    // read and then compared exactly.
    Parser(const std::string &text, const std::vector<std::string> &selected) : m_text(text), m_selected(selected) { }

    // On false, *value may be unset or half computed and must not be used.
    bool parse(bool *value)
    {
        next();
        if (!orExpression(value))
            return false;
        // Tokens left over mean a malformed expression: "a )" evaluates a, stops at the
        // parenthesis and is refused here.
        return m_token.empty();
    }

private:
    // or: and (("or" | juxtaposition) and)*
    bool orExpression(bool *value)
    {
        if (!andExpression(value))
            return false;
        // A name directly after an operand starts the right side of an implied "or", so it must
        // not be consumed here: andExpression needs it.
        while (m_token == "or" || isName()) {
            if (m_token == "or")
                next();
            // The right side is parsed even if the result is already known, because its tokens
            // have to be consumed.
            bool right;
            if (!andExpression(&right))
                return false;
            *value = *value || right;
        }
        return true;
    }
    bool andExpression(bool *value)
    {
        if (!unary(value))
            return false;
        while (m_token == "and") {
            next();
            bool right;
            if (!unary(&right))
                return false;
            *value = *value && right;
        }
        return true;
    }
    bool unary(bool *value)
    {
        if (m_token == "not" || m_token == "!") {
            next();
            // The recursion takes one operand, so "not" binds tighter than "and": "not a and b"
            // means (not a) and b.
            if (!unary(value))
                return false;
            *value = !*value;
            return true;
        }
        if (m_token == "(") {
            next();
            if (!orExpression(value) || m_token != ")")
                return false;
            next();
            return true;
        }
        if (!isName())
            return false;
        *value = std::find(m_selected.begin(), m_selected.end(), m_token) != m_selected.end();
        next();
        return true;
    }
    bool isName() const
    {
        return !m_token.empty() && m_token != "(" && m_token != ")" && m_token != "!" && m_token != "and"
            && m_token != "or" && m_token != "not";
    }
    void next()
    {
        // A comma counts as white space, which makes "a,b" read like "a b", that is "a or b".
        while (m_pos < m_text.size() && (std::isspace(uint8_t(m_text[m_pos])) || m_text[m_pos] == ','))
            ++m_pos;
        // An empty token marks the end of the text; isName() and parse() rely on it.
        m_token.clear();
        if (m_pos >= m_text.size())
            return;
        const char c = m_text[m_pos];
        if (c == '(' || c == ')' || c == '!') {
            m_token = std::string(1, c);
            ++m_pos;
            return;
        }
        // The uint8_t casts matter: isspace and tolower are undefined for negative char values,
        // which non-ASCII bytes can be.
        while (m_pos < m_text.size() && !std::isspace(uint8_t(m_text[m_pos])) && m_text[m_pos] != '('
            && m_text[m_pos] != ')' && m_text[m_pos] != ',' && m_text[m_pos] != '!')
            m_token += char(std::tolower(uint8_t(m_text[m_pos++])));
    }

    const std::string &m_text;
    const std::vector<std::string> &m_selected;
    size_t m_pos = 0;
    std::string m_token;
};

// Splits a plain list into lowered words, dropping empty ones: "Main,, Help" gives main and help.
std::vector<std::string> Words(const std::string &list)
{
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, so no extra step is needed after the loop.
    for (char c : list + ' ') {
        if (std::isspace(uint8_t(c)) || c == ',') {
            if (!word.empty())
                words.push_back(AsciiLower(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Lowers `word` but not the list, which must already be in lower case.
bool Contains(const std::vector<std::string> &words, const std::string &word)
{
    return std::find(words.begin(), words.end(), AsciiLower(word)) != words.end();
}

} // namespace

bool EvaluateSelection(const std::string &expression, const std::vector<std::string> &selected)
{
    // A blank expression sets no condition, so the entry applies.
    if (expression.find_first_not_of(" \t") == std::string::npos)
        return true;
    std::vector<std::string> lowered;
    for (const std::string &name : selected)
        lowered.push_back(AsciiLower(name));
    bool value = true;
    Parser parser(expression, lowered);
    return parser.parse(&value) ? value : true;
}

std::vector<std::string> NamesIn(const std::string &expression)
{
    // The parser's tokens, but with their letter case kept.
    std::vector<std::string> names, seen;
    size_t pos = 0;
    while (pos < expression.size()) {
        const char c = expression[pos];
        if (std::isspace(uint8_t(c)) || c == ',' || c == '(' || c == ')' || c == '!') {
            ++pos;
            continue;
        }
        const size_t start = pos;
        while (pos < expression.size() && !std::isspace(uint8_t(expression[pos])) && expression[pos] != '('
            && expression[pos] != ')' && expression[pos] != ',' && expression[pos] != '!')
            ++pos;
        const std::string name = expression.substr(start, pos - start);
        const std::string lowered = AsciiLower(name);
        // `seen` holds the lowered forms for the duplicate test while `names` keeps the first
        // spelling met: "Main or MAIN" gives just Main.
        if (lowered == "and" || lowered == "or" || lowered == "not" || Contains(seen, lowered))
            continue;
        seen.push_back(lowered);
        names.push_back(name);
    }
    return names;
}

std::vector<bool> DefaultInstallation(const SetupData &data)
{
    const std::string language = data.languages.empty() ? std::string() : data.languages.front().name;
    // An entry without a language list suits any language, and without a known language no entry
    // is ruled out.
    auto languageMatches = [&](const std::string &languages) {
        return languages.empty() || language.empty() || Contains(Words(languages), language);
    };
    // Stays empty if no type suits the language; the component loop then takes each component that
    // suits it.
    std::string type;
    for (const TypeEntry &entry : data.types) {
        if (languageMatches(entry.languages)) {
            type = entry.name;
            break;
        }
    }
    std::vector<std::string> components;
    for (const ComponentEntry &entry : data.components) {
        if (!languageMatches(entry.languages))
            continue;
        // A fixed component is chosen whatever its type list says.
        if (type.empty() || entry.options.has(ComponentOption::Fixed) || Contains(Words(entry.types), type))
            components.push_back(entry.name);
    }
    std::vector<std::string> tasks;
    for (const TaskEntry &entry : data.tasks) {
        if (languageMatches(entry.languages) && !entry.options.has(TaskOption::Unchecked)
            && EvaluateSelection(entry.components, components))
            tasks.push_back(entry.name);
    }
    // Parallel to data.files: element i answers for file entry i.
    std::vector<bool> installed;
    installed.reserve(data.files.size());
    for (const FileEntry &file : data.files) {
        installed.push_back(languageMatches(file.languages) && EvaluateSelection(file.components, components)
            && EvaluateSelection(file.tasks, tasks));
    }
    return installed;
}

} // namespace inno
