#pragma once
// The form description: a text that lists a form's components, their classes and published
// properties, nested as the controls are parented:
//
//     object Form1: TForm1
//       BorderStyle = bsNone
//       Caption = 'Form1'
//       OnCreate = FormCreate
//       object Image1: TImage
//         Align = alClient
//       end
//       object Memo1: TMemo
//         Lines.Strings = (
//           'first line'
//           'second line')
//       end
//     end
//
// Values: integers (decimal, $hex, with a sign), strings in single quotes ('' is a quote; #13
// character codes and + join pieces), identifiers (enumeration members, True/False, colour
// names, component names, method names), sets [a, b] and string lists ( 'a' 'b' ). Property
// names may be dotted to reach a sub-object (Font.Color); "X.Strings" fills the string list X.
//
// TReader builds the components by registered class name (owned by the root), sets the
// properties by name, binds events to the root's published methods by name, resolves component
// references once everything exists, then calls Loaded on each component. Errors are EReadError
// naming the line and the unknown class, property or method.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/vcl/core/Classes.h"

namespace vcl {

class EReadError : public base::Exception {
public:
    using base::Exception::Exception;
};

// One parsed object of a description.
struct TFormNode {
    struct Property {
        std::string name;
        enum class Kind { Integer, String, Ident, Set, List } kind = Kind::Integer;
        std::int64_t integer = 0;
        std::string text;                // String and Ident
        std::vector<std::string> items;  // Set members, List strings
        int line = 0;
    };
    std::string name;
    std::string className;
    int line = 0;
    std::vector<Property> properties;
    std::vector<TFormNode> children;
};

// Parses a description; EReadError for malformed text, and for components nested more than
// 256 deep.
TFormNode ParseFormDescription(const std::string& text);

class TReader {
public:
    explicit TReader(TFormNode root);
    explicit TReader(const std::string& text) : TReader(ParseFormDescription(text)) {}

    // Reads the description into root, whose class must be the description's top class.
    void ReadRootComponent(TComponent* root);

    // For TComponent::ReadState: the properties and children of the node being read, into c.
    void ReadProperties(TComponent* c);
    void ReadChildren(TComponent* c);

    TComponent* Root() const { return root_; }
    // While a child's state is read: the component whose children are being read.
    TComponent* Parent() const { return parent_; }

private:
    struct Fixup {
        TComponent* component;
        std::string property;
        std::string target;
        int line;
    };
    void ReadNode(TComponent* c, const TFormNode& node);
    void SetProperty(TComponent* c, const TFormNode::Property& p);
    [[noreturn]] void Fail(int line, const std::string& what) const;

    TFormNode tree_;
    TComponent* root_ = nullptr;
    TComponent* parent_ = nullptr;
    const TFormNode* current_ = nullptr;
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
};

// Reads a description text into root (see TReader).
void ReadComponentFromText(const std::string& text, TComponent* root);

}  // namespace vcl
