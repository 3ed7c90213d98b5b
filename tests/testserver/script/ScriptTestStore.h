#pragma once
// A small seeded store for the interpreter's tests: the settings folders the
// client's scripts read (types, images, media blocks, design templates,
// links, scripts) and a site folder with documents.
#include "testserver/script/TemplateScript.h"
#include "xml/XmlElement.h"
#include "testserver/script/XmlScriptStore.h"
#include <QString>
#include <memory>

namespace ScriptTest {

inline const char* kSeed = R"(<store>
<objects>
 <folder><_id>1</_id><_code>settings</_code><_name>Settings</_name>
  <folder><_id>2</_id><_code>types</_code><_name>Types</_name>
   <document><_id>20</_id><_code>folder</_code><_name>Folder</_name><_image>40</_image><_subtypes>20,21</_subtypes><_default_subtype>21</_default_subtype><_links></_links><_plugin></_plugin></document>
   <document><_id>21</_id><_code>article</_code><_name>News &amp; &lt;Notes&gt;</_name><_image>41</_image><_subtypes>3,,5,</_subtypes><_default_subtype>0</_default_subtype><_links>1</_links><_plugin>&lt;view&gt;&lt;_name&gt;Mirevo&lt;/_name&gt;&lt;/view&gt;</_plugin></document>
  </folder>
  <folder><_id>3</_id><_code>images</_code><_name>Images</_name>
   <document><_id>40</_id><_name>Folder picture</_name><image48x48>QUFB</image48x48><image16x16>QkJC</image16x16></document>
   <document><_id>41</_id><_name>Article picture</_name><image48x48>Q0ND</image48x48><image16x16></image16x16></document>
  </folder>
  <folder><_id>4</_id><_code>mediablocks</_code><_name>Media blocks</_name>
   <document><_id>50</_id><_name>Quote</_name><_image>40</_image><_ctpl_id>7</_ctpl_id><inline>on</inline><inline_element>on</inline_element><css>color: "red"</css><_dtpl>&lt;q&gt;&lt;var[text]&gt;&lt;/q&gt;</_dtpl></document>
  </folder>
  <folder><_id>5</_id><_code>designtemplates</_code><_name>Design templates</_name>
   <document><_id>60</_id><_name>Zeta</_name></document>
   <document><_id>61</_id><_name>Alpha</_name></document>
   <folder><_id>62</_id><_name>Archive</_name><document><_id>63</_id><_name>Beta</_name></document></folder>
  </folder>
  <folder><_id>6</_id><_code>links</_code><_name>Links</_name>
   <folder><_id>70</_id><_name>Library</_name><links><link><code>main</code><name>Main entry</name><sort>1</sort></link></links></folder>
   <document><_id>71</_id><_name>Not a library</_name></document>
  </folder>
  <folder><_id>7</_id><_code>scripts</_code><_name>Scripts</_name>
   <document><_id>80</_id><_code>request_print</_code><_dtpl>&lt;h1&gt;&lt;#[&lt;var[plugin:_id]&gt;]._name.html#&gt;&lt;/h1&gt;</_dtpl></document>
  </folder>
 </folder>
 <folder><_id>100</_id><_code>site</_code><_name>Site</_name>
  <document><_id>101</_id><_code>annual</_code><_name>Annual report</_name><_url>/site/annual.html</_url><_sort>2</_sort></document>
  <document><_id>102</_id><_code>plan</_code><_name>Plan: phase two</_name><_sort>10</_sort></document>
  <folder><_id>103</_id><_code>news</_code><_name>News</_name><_sort>2</_sort>
   <document><_id>104</_id><_code>first</_code><_name>First news</_name><author>7,12</author></document>
  </folder>
 </folder>
</objects>
</store>)";

// The seeded tree and a store over it; a fresh one per test.
struct Seeded {
    Seeded() : root(QString::fromUtf8(kSeed)), store(std::make_unique<TestServer::Script::XmlScriptStore>(root)) {}
    Seeded(const Seeded&) = delete;
    Seeded& operator=(const Seeded&) = delete;

    TestServer::Script::ScriptResult Run(const QString& script, const TestServer::Script::RunOptions& options = {})
    {
        return TestServer::Script::RunScript(script, *store, options);
    }
    QString FieldOf(TestServer::Script::ObjectId id, const char* name) const
    {
        return store->Field(id, QString::fromLatin1(name)).value_or(QStringLiteral("<none>"));
    }

    XmlElement root;
    std::unique_ptr<TestServer::Script::XmlScriptStore> store;
};

}  // namespace ScriptTest
