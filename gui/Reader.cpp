/*
 * Turns a parsed description into a live form and back, leaving object creation to the component
 * layer's loader. LoadFormResource reads and parses the bytes and hands the tree to ReadForm,
 * which loads it through a FormContext that resolves handler names and fills published fields.
 * StoreForm goes the opposite way.
 */
#include "gui/Reader.h"

#include <QFile>

#include "component/Streaming.h"
#include "gui/Form.h"
#include "gui/FormClass.h"
#include "gui/TabOrder.h"

using component::DescriptionError;
using component::ObjectEntry;

namespace {

// Binds handler names to the form's published methods, and the components
// made on the form to its published fields.
class FormContext : public component::LoadContext {
 public:
  explicit FormContext(TForm& form) : form_(form) {}
  const std::any* FindMethod(const std::string& name) const override { return form_.FindMethod(name); }
  void Created(TComponent& component, const ObjectEntry& entry) const override {
    // Components with an owner other than the form are not bound to a field. A false from
    // BindField becomes a read error at the entry's line.
    if (component.Owner() == &form_ && !form_.BindField(entry.name, &component))
      throw DescriptionError(entry.line, "", "the field " + entry.name + " is not of class " + entry.className);
  }

 private:
  TForm& form_;
};

}  // namespace

void ReadForm(TForm& form, const ObjectEntry& entry, const std::string& className) {
  if (entry.className != className)
    throw DescriptionError(entry.line, "", "the description is of class " + entry.className + ", not " + className);
  form.SetClassName(className);
  try {
    component::LoadComponentAs(form, FormClass(), entry, FormContext(form));
  } catch (...) {
    form.ClearFields();  // the loader has destroyed what it created
    throw;
  }
  // Runs after the load, since it walks the form's finished component list.
  ApplyTabOrder(form);
}

void LoadFormResource(TForm& form, const std::string& resource, const std::string& className) {
  QFile file(QString::fromStdString(resource));
  if (!file.open(QIODevice::ReadOnly)) throw EReadError("Resource " + resource + " not found");
  const QByteArray bytes = file.readAll();
  ReadForm(form, component::ParseDescription(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
           className);
}

ObjectEntry StoreForm(const TForm& form) {
  ObjectEntry entry = component::StoreComponentAs(form, FormClass());
  // The entry was stored through the general form table, so it gets the form's own class name
  // here, which ReadForm compares when reading back.
  entry.className = form.ClassName();
  return entry;
}
