/*
 * Turns the text description of a form into live components in two stages. A lexer and a
 * recursive-descent parser first build a tree of nodes without touching a component. TReader then
 * walks that tree: ReadNode names a component, binds it to a field of the root and hands the
 * reader to its ReadState, from which properties and children can be read. References between
 * components wait in fixups_ until the whole tree exists. Errors come out as EReadError, with a
 * line number where one is known.
 */
#include "platform/vcl/core/FormReader.h"

#include <cctype>
#include <limits>

#include "platform/vcl/core/Strings.h"

namespace vcl {

namespace {

// Tokens of the description text.
class Lexer {
public:
    // Symbol is a single character that no other rule claims, so unexpected input reaches the
    // parser as a token and is refused there.
    enum class Tok { End, Ident, Integer, String, Symbol };
    // Reads the first token at once, so tok() is valid from the start. Only a reference to the
    // text is kept, so the text must outlive the lexer.
    explicit Lexer(const std::string& text) : s_(text) { Next(); }

    Tok tok() const { return tok_; }
    const std::string& text() const { return text_; }
    std::int64_t integer() const { return integer_; }
    int line() const { return tokLine_; }
    bool IsSymbol(char c) const { return tok_ == Tok::Symbol && text_.size() == 1 && text_[0] == c; }
    bool IsIdent(const char* word) const { return tok_ == Tok::Ident && SameText(text_, word); }

    [[noreturn]] void Fail(const std::string& what) const {
        throw EReadError("Line " + std::to_string(tokLine_) + ": " + what);
    }

    // Replaces the current token; callers must copy text() before moving on. At the end of the
    // text it stays on End however often it is called.
    void Next() {
        SkipSpace();
        tokLine_ = line_;
        text_.clear();
        if (pos_ >= s_.size()) {
            tok_ = Tok::End;
            return;
        }
        char c = s_[pos_];
        auto uc = static_cast<unsigned char>(c);
        if (std::isalpha(uc) || c == '_') {
            // A dot counts as part of the word, so Font.Size arrives as one token and SetProperty
            // splits the path later.
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.'))
                text_ += s_[pos_++];
            tok_ = Tok::Ident;
            return;
        }
        // A sign starts a number only if a digit or '$' follows directly. Otherwise it becomes a
        // symbol, which is how the '+' between string pieces reaches ReadJoinedString.
        if (std::isdigit(uc) || c == '$' || ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
                                             (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$'))) {
            ReadNumber();
            return;
        }
        if (c == '\'' || c == '#') {
            ReadString();
            return;
        }
        text_ = std::string(1, c);
        ++pos_;
        tok_ = Tok::Symbol;
    }

private:
    void SkipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    void ReadNumber() {
        bool negative = false;
        if (s_[pos_] == '-' || s_[pos_] == '+') negative = s_[pos_++] == '-';
        std::uint64_t v = 0;
        bool any = false;
        if (s_[pos_] == '$') {
            ++pos_;
            while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
                char d = char(std::tolower(static_cast<unsigned char>(s_[pos_++])));
                v = v * 16 + std::uint64_t(d <= '9' ? d - '0' : d - 'a' + 10);
                // Checked after each digit, so v fits in 32 bits before the next multiplication
                // and the 64-bit arithmetic can't wrap. $FF gives 15 * 16 + 15 = 255.
                if (v > 0xFFFFFFFFull) Fail("Invalid number");
                any = true;
            }
        } else {
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
                v = v * 10 + std::uint64_t(s_[pos_++] - '0');
                if (v > 0xFFFFFFFFull) Fail("Invalid number");
                any = true;
            }
        }
        // Refuses a '$' without digits, and a number that runs into a letter or a dot: 12px and
        // 1.5 fail here instead of splitting into two tokens.
        if (!any || (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')))
            Fail("Invalid number");
        integer_ = negative ? -std::int64_t(v) : std::int64_t(v);
        tok_ = Tok::Integer;
    }

    void ReadString() {
        // 'abc''d'#13#10'e' is one string; '+' joins pieces across lines (the parser handles that).
        while (pos_ < s_.size()) {
            if (s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("Unterminated string");
                    if (s_[pos_] == '\'') {
                        // A doubled quote stands for one quote and the piece goes on; a single one
                        // closes it. 'it''s' gives it's, and '' alone gives an empty string.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            text_ += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    text_ += s_[pos_++];
                }
            } else if (s_[pos_] == '#') {
                ++pos_;
                int code = 0;
                bool any = false;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
                    code = code * 10 + (s_[pos_++] - '0');
                    // Testing after each digit also keeps code from overflowing on a long run:
                    // #256 goes 2, 25, 256 and fails at the last.
                    if (code > 255) Fail("Invalid character code");
                    any = true;
                }
                if (!any) Fail("Invalid character code");
                text_ += char(code);
            } else {
                break;
            }
        }
        tok_ = Tok::String;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int tokLine_ = 1;
    Tok tok_ = Tok::End;
    std::string text_;
    std::int64_t integer_ = 0;
};

// The current token must be a string. Leaves the lexer on the first token that is not part of the
// joined text.
std::string ReadJoinedString(Lexer& lx) {
    std::string out = lx.text();
    lx.Next();
    while (lx.IsSymbol('+')) {
        lx.Next();
        if (lx.tok() != Lexer::Tok::String) lx.Fail("String expected after '+'");
        out += lx.text();
        lx.Next();
    }
    return out;
}

// Reads one value and leaves the lexer on the token after it. An identifier is kept as plain text,
// because only the kind of the property, looked up in SetProperty, tells whether it names a
// method, a component or a constant.
TFormNode::Property ReadValue(Lexer& lx) {
    TFormNode::Property p;
    p.line = lx.line();
    switch (lx.tok()) {
        case Lexer::Tok::Integer:
            p.kind = TFormNode::Property::Kind::Integer;
            p.integer = lx.integer();
            lx.Next();
            return p;
        case Lexer::Tok::String:
            p.kind = TFormNode::Property::Kind::String;
            p.text = ReadJoinedString(lx);
            return p;
        case Lexer::Tok::Ident:
            p.kind = TFormNode::Property::Kind::Ident;
            p.text = lx.text();
            lx.Next();
            return p;
        default: break;
    }
    if (lx.IsSymbol('[')) {
        p.kind = TFormNode::Property::Kind::Set;
        lx.Next();
        // The closing bracket is tested before each item, so [] gives an empty set and a comma
        // just before ']' is accepted.
        while (!lx.IsSymbol(']')) {
            if (lx.tok() != Lexer::Tok::Ident) lx.Fail("Identifier expected in set");
            p.items.push_back(lx.text());
            lx.Next();
            if (lx.IsSymbol(',')) lx.Next();
            else if (!lx.IsSymbol(']')) lx.Fail("',' or ']' expected");
        }
        lx.Next();
        return p;
    }
    if (lx.IsSymbol('(')) {
        p.kind = TFormNode::Property::Kind::List;
        lx.Next();
        // Items have no separator: '+' joins strings into one item, and a string without it starts
        // the next. ('a' + 'b' 'c') holds the two items ab and c.
        while (!lx.IsSymbol(')')) {
            if (lx.tok() != Lexer::Tok::String) lx.Fail("String expected in list");
            p.items.push_back(ReadJoinedString(lx));
        }
        lx.Next();
        return p;
    }
    lx.Fail("Invalid property value");
}

// Components nest as deep as this, which no form comes near; the limit keeps the parser's
// recursion (and the window tree built from it) far from the end of the stack.
constexpr int kMaxNesting = 256;

// Reads one object through its 'end', calling itself for the children. The root is depth 1, so 256
// levels pass and the 257th is refused. The three opening keywords are treated alike.
TFormNode ReadObject(Lexer& lx, int depth = 1) {
    if (!(lx.IsIdent("object") || lx.IsIdent("inherited") || lx.IsIdent("inline"))) lx.Fail("'object' expected");
    if (depth > kMaxNesting) lx.Fail("Components nested more than " + std::to_string(kMaxNesting) + " deep");
    TFormNode node;
    node.line = lx.line();
    lx.Next();
    if (lx.tok() != Lexer::Tok::Ident) lx.Fail("Component name expected");
    std::string first = lx.text();
    lx.Next();
    // Only the colon tells what the first word was: in "object Button1: TButton" it is the name,
    // in "object TButton" the class.
    if (lx.IsSymbol(':')) {
        lx.Next();
        if (lx.tok() != Lexer::Tok::Ident) lx.Fail("Class name expected");
        node.name = first;
        node.className = lx.text();
        lx.Next();
    } else {
        node.className = first;  // an unnamed object
    }
    for (;;) {
        // The end of the text and the keywords must be tested before the property branch: the
        // keywords are identifiers too and would be taken for property names.
        if (lx.tok() == Lexer::Tok::End) lx.Fail("'end' expected");
        if (lx.IsIdent("end")) {
            lx.Next();
            return node;
        }
        if (lx.IsIdent("object") || lx.IsIdent("inherited") || lx.IsIdent("inline")) {
            node.children.push_back(ReadObject(lx, depth + 1));
            continue;
        }
        if (lx.tok() != Lexer::Tok::Ident) lx.Fail("Property name expected");
        std::string name = lx.text();
        int line = lx.line();
        lx.Next();
        if (!lx.IsSymbol('=')) lx.Fail("'=' expected after " + name);
        lx.Next();
        TFormNode::Property p = ReadValue(lx);
        p.name = name;
        // Overwrites the line ReadValue stored, so errors point to the property's name even when
        // its value starts on a later line.
        p.line = line;
        node.properties.push_back(std::move(p));
    }
}

}  // namespace

TFormNode ParseFormDescription(const std::string& text) {
    Lexer lx(text);
    TFormNode root = ReadObject(lx);
    // Spaces and // comments may follow the root object; a second object is an error rather than
    // being dropped unnoticed.
    if (lx.tok() != Lexer::Tok::End) lx.Fail("Text after the final 'end'");
    return root;
}

TReader::TReader(TFormNode root) : tree_(std::move(root)) {}

void TReader::Fail(int line, const std::string& what) const {
    throw EReadError("Line " + std::to_string(line) + ": " + what);
}

// The class is compared before anything is changed, so a description of another class leaves the
// component as it was. Clearing both lists drops what an earlier read left in them.
void TReader::ReadRootComponent(TComponent* root) {
    if (!SameText(root->ClassName(), tree_.className))
        Fail(tree_.line, "The description is of class " + tree_.className + ", not " + root->ClassName());
    root_ = root;
    loaded_.clear();
    fixups_.clear();
    try {
        ReadNode(root, tree_);
        // Resolved only after the whole tree has been read, so a property may refer to a component
        // that stands further down in the text. The root's own name is tried before the search.
        for (const Fixup& f : fixups_) {
            TComponent* target = SameText(f.target, root->Name()) ? root : root->FindComponent(f.target);
            if (!target) Fail(f.line, "Component " + f.target + " not found for " + f.component->Name() + "." + f.property);
            SetPropValue(*f.component, f.property, TValue::Object(target));
        }
    } catch (const EReadError&) {
        // Takes the loading mark off the components reached before the error, then passes the
        // exception on with its message and line unchanged.
        for (TComponent* c : loaded_) c->SetComponentStateFlag(TComponentStateFlag::csLoading, false);
        throw;
    } catch (const base::Exception& e) {
        for (TComponent* c : loaded_) c->SetComponentStateFlag(TComponentStateFlag::csLoading, false);
        // Other library errors, such as one raised while a reference is being set, are turned into
        // EReadError, so callers can catch a single type for them.
        throw EReadError(e.Message());
    }
    // Walks a copy, so a change to loaded_ during a Loaded call can't disturb the loop. csReading
    // is cleared on the whole list first, so no Loaded call meets a component still marked by this
    // read. A component is listed before the children read through its ReadState.
    std::vector<TComponent*> loaded = loaded_;
    for (TComponent* c : loaded) c->SetComponentStateFlag(TComponentStateFlag::csReading, false);
    for (TComponent* c : loaded) c->Loaded();
}

// Makes the node current while the component reads itself, then restores the previous one, so a
// parent's ReadState can still read its own properties after its children. The name is set before
// ReadState, as the messages of SetProperty and the later lookup of references use it.
void TReader::ReadNode(TComponent* c, const TFormNode& node) {
    const TFormNode* saved = current_;
    current_ = &node;
    c->SetComponentStateFlag(TComponentStateFlag::csLoading, true);
    c->SetComponentStateFlag(TComponentStateFlag::csReading, true);
    loaded_.push_back(c);
    if (!node.name.empty() && c->Name() != node.name) {
        try {
            c->SetName(node.name);
        } catch (const base::Exception& e) {
            Fail(node.line, e.Message());
        }
    }
    // A component whose name matches a field of the root's class is stored in that field. Its
    // class is checked first, so a field can't receive an object of an unrelated type.
    if (c != root_ && !node.name.empty())
        if (const TFieldInfo* f = root_->ClassType()->FindField(node.name)) {
            if (!c->InheritsFrom(f->FieldClass()))
                Fail(node.line, "Field " + root_->ClassName() + "." + node.name + " does not hold a " + c->ClassName());
            f->Set(*root_, c);
        }
    c->ReadState(*this);
    current_ = saved;
}

// Works on the node that ReadNode made current, so it belongs inside a component's ReadState;
// before any node has been read it does nothing.
void TReader::ReadProperties(TComponent* c) {
    if (!current_) return;
    for (const TFormNode::Property& p : current_->properties) SetProperty(c, p);
}

// Creates the children of the current node in text order. Each is created with root_, however deep
// it is nested, while c becomes its parent. An unknown class stops the read at the child's line.
void TReader::ReadChildren(TComponent* c) {
    if (!current_) return;
    for (const TFormNode& child : current_->children) {
        TClass cls = GetClass(child.className);
        if (!cls) Fail(child.line, "Class " + child.className + " not found");
        TComponent* made = nullptr;
        try {
            made = cls->Create(root_);
        } catch (const base::Exception& e) {
            Fail(child.line, e.Message());
        }
        try {
            // The parent is set before ReadNode, so the child's properties are applied with the
            // parent already in place.
            if (made->HasParent()) made->SetParentComponent(c);
        } catch (const base::Exception& e) {
            Fail(child.line, e.Message());
        }
        TComponent* savedParent = parent_;
        parent_ = c;
        ReadNode(made, child);
        parent_ = savedParent;
    }
}

// Applies one parsed property to c or to an object reached through its dotted name. The declared
// kind of the property decides how an identifier is understood; errors carry the property's line.
void TReader::SetProperty(TComponent* c, const TFormNode::Property& p) {
    using Kind = TFormNode::Property::Kind;
    std::string where = (c->Name().empty() ? c->ClassName() : c->Name()) + "." + p.name;
    try {
        // "Lines.Strings = ( ... )": the string list behind the dotted prefix.
        const std::string suffix = ".Strings";
        // The name must be longer than the suffix, so that something is left to look up:
        // Lines.Strings leaves Lines. The class is checked before the cast, and the old lines are
        // cleared because the list replaces them.
        if (p.kind == Kind::List && p.name.size() > suffix.size() &&
            SameText(p.name.substr(p.name.size() - suffix.size()), suffix)) {
            TObject* holder = GetPropValue(*c, p.name.substr(0, p.name.size() - suffix.size())).AsObject();
            if (!holder || !holder->InheritsFrom(TStrings::StaticClass())) Fail(p.line, where + " is not a string list");
            auto* lines = static_cast<TStrings*>(holder);
            lines->Clear();
            for (const std::string& s : p.items) lines->Add(s);
            return;
        }
        // Find the property (through the dotted path) to learn its kind.
        TObject* holder = c;
        std::string last = p.name;
        // Each pass follows one part of the path. For Font.Size, holder moves from c to its Font
        // object and last becomes Size; every part before the last must be an assigned object
        // property.
        for (auto dot = last.find('.'); dot != std::string::npos; dot = last.find('.')) {
            const TPropInfo* sub = holder->ClassType()->FindProperty(last.substr(0, dot));
            if (!sub || sub->Kind != TPropKind::Object) Fail(p.line, "Property " + where + " does not exist");
            holder = sub->Get(*holder).AsObject();
            if (!holder) Fail(p.line, "Property " + where + " is not assigned");
            last = last.substr(dot + 1);
        }
        const TPropInfo* info = holder->ClassType()->FindProperty(last);
        if (!info) Fail(p.line, "Property " + where + " does not exist");
        if (!info->Set) Fail(p.line, "Property " + where + " is read-only");
        TValue v;
        switch (p.kind) {
            case Kind::Integer: v = TValue::Integer(p.integer); break;
            case Kind::String: v = TValue::String(p.text); break;
            case Kind::Set: v = TValue::Names(p.items); break;
            case Kind::List: Fail(p.line, "Property " + where + " does not take a list");
            case Kind::Ident:
                // Event handlers are methods of the root, also for nested components, so the name
                // is looked up in the root's class and bound to root_.
                if (info->Kind == TPropKind::Event) {
                    if (!root_->ClassType()->FindMethod(p.text))
                        Fail(p.line, "Method " + root_->ClassName() + "." + p.text + " not found for " + where);
                    v = TValue::Method(root_, p.text);
                } else if (info->Kind == TPropKind::Object) {
                    if (SameText(p.text, "nil")) {
                        v = TValue::Object(nullptr);
                    } else {
                        // The named component may not exist yet, so the assignment waits for
                        // ReadRootComponent. It keeps c and the full dotted name, since the path
                        // is followed again then; nil needs no lookup and is set at once.
                        fixups_.push_back({c, p.name, p.text, p.line});
                        return;
                    }
                } else if (info->Kind == TPropKind::Boolean || info->Kind == TPropKind::Enum || info->Kind == TPropKind::Color) {
                    v = TValue::Ident(p.text);
                } else {
                    Fail(p.line, "Invalid value " + p.text + " for property " + where);
                }
                break;
        }
        info->Set(*holder, v);
    } catch (const EReadError&) {
        // Passed on as it is: the message already has its line number, and the handler below would
        // put a second one in front.
        throw;
    } catch (const base::Exception& e) {
        Fail(p.line, "Error reading " + where + ": " + e.Message());
    }
}

void ReadComponentFromText(const std::string& text, TComponent* root) {
    TReader reader(text);
    reader.ReadRootComponent(root);
}

}  // namespace vcl
