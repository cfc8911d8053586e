#include <VX/VX.h>
#include <gtest/gtest.h>

#include "support/Constants.h"
#include "support/Values.h"

namespace {

using namespace support;

/* Set before this program's main, when the library's own initialisers may not have run. */
const bool kSetBeforeMain = text(kVXXMLRPCProtocol) == "XML-RPC" && text(kVXRecordType) == "/VXRecordType";

TEST(Constants, HaveTheirDocumentedTextsBeforeAnyInitialiserRuns) {
  EXPECT_TRUE(kSetBeforeMain);
  for (auto [constant, value] : kConstants) EXPECT_EQ(text(constant), value);
}

Value makeInvocation(const BQString* protocol, const Value& endpoint = url("http://localhost/RPC2")) {
  return Value::adopt(VXMethodInvocationCreate(endpoint, nullptr, protocol));
}

VXMethodInvocationRef invocationOf(const Value& handle) {
  return handle.as<OpaqueVXMethodInvocationRef>();
}

TEST(Handles, AreMadeForTheProtocolConstantsThemselvesAndDescribeThemselves) {
  for (const BQString* protocol : kProtocols) {
    EXPECT_EQ(makeInvocation(string(text(protocol))).get(), nullptr) << "an equal string is another object";
    EXPECT_EQ(VXProtocolHandlerCreate(nullptr, string(text(protocol))), nullptr);
    Value invocation = makeInvocation(protocol, url("http://user:s3cret@localhost/RPC2"));
    EXPECT_EQ(text(invocation.get()), "VXMethodInvocation{1} [http://***@localhost/RPC2] [(null)]");
    VXMethodInvocationSetProperty(invocationOf(invocation), BQSTR("MethodName"), BQSTR("set"));
    Value another = invocation;
    EXPECT_EQ(text(invocation.get()), "VXMethodInvocation{2} [http://***@localhost/RPC2] [set]");
    EXPECT_EQ(BQGetTypeID(invocation), VXMethodInvocationGetTypeID());
    Value handler = Value::adopt(VXProtocolHandlerCreate(nullptr, protocol));
    EXPECT_EQ(text(handler.get()), "OpaqueVXProtocolHandlerRef{1}");
    EXPECT_EQ(BQGetTypeID(handler), VXProtocolHandlerGetTypeID());
  }
}

/* Its context uses the handles while they are finalised; a null handle is that of the other kind. */
struct LastUse {
  VXMethodInvocationRef invocation;
  VXProtocolHandlerRef handler;
  int released = 0;
  LastUse* self = this; /* what `retain` makes of the info */

  VXClientContext context() {
    return {0, this, [](void* info) -> void* { return &static_cast<LastUse*>(info)->self; },
            [](void* info) { (*static_cast<LastUse**>(info))->use(); }, nullptr};
  }
  void use() {
    ++released;
    BQRelease(BQRetain(invocation));
    BQRelease(BQRetain(handler));
    VXClientContext again = context();
    VXMethodInvocationSetCallBack(invocation, nullptr, &again);
    VXProtocolHandlerSetSerializationOverride(handler, 0, nullptr, &again);
    VXMethodInvocationScheduleWithRunLoop(invocation, BQRunLoopGetCurrent(), BQSTR("mode"));
    EXPECT_EQ(VXMethodInvocationInvoke(invocation), nullptr);
  }
};

/* A parameter runs the loop that the invocation is on. */
TEST(Handles, TheLastReleaseDestroysWhatTheyHoldAndMayUseThem) {
  static const auto runLoop = [](BQTypeRef) { BQRunLoopRunInMode(BQSTR("mode"), 0, false); };
  static const BQRuntimeClass runner = {0,       "Runner", nullptr, nullptr, runLoop,
                                        nullptr, nullptr,  nullptr, nullptr};
  static const BQTypeID runnerID = _BQRuntimeRegisterClass(&runner);
  for (const BQString* protocol : kProtocols) {
    Value endpoint = url("http://h/"), name = string("method"), parameters = dictionary({}),
          order = array({Value::adopt(_BQRuntimeCreateInstance(runnerID, 0))}), property = string("value");
    LastUse ofInvocation{VXMethodInvocationCreate(endpoint, name, protocol), nullptr};
    LastUse ofHandler{nullptr, VXProtocolHandlerCreate(nullptr, protocol)};
    VXMethodInvocationRef invocation = ofInvocation.invocation;
    VXClientContext contexts[] = {ofInvocation.context(), ofHandler.context()};
    VXMethodInvocationSetParameters(invocation, parameters, order);
    order = Value();
    VXMethodInvocationSetProperty(invocation, BQSTR("k"), property);
    VXMethodInvocationSetCallBack(invocation, nullptr, &contexts[0]);
    VXMethodInvocationAddSerializationOverride(invocation, BQStringGetTypeID(), nullptr, &contexts[0]);
    VXMethodInvocationAddDeserializationOverride(invocation, nullptr, nullptr, nullptr, &contexts[0]);
    VXMethodInvocationScheduleWithRunLoop(invocation, BQRunLoopGetCurrent(), BQSTR("mode"));
    VXProtocolHandlerSetSerializationOverride(ofHandler.handler, 0, nullptr, &contexts[1]);
    VXProtocolHandlerSetDeserializationOverride(ofHandler.handler, nullptr, BQSTR("n"), nullptr,
                                                &contexts[1]);
    BQRelease(BQRetain(invocation));
    EXPECT_EQ(ofInvocation.released, 0) << "still referenced";
    BQRelease(invocation);
    BQRelease(ofHandler.handler);
    EXPECT_TRUE(ofInvocation.released == 3 && ofHandler.released == 2);
    EXPECT_EQ(BQRunLoopRunInMode(BQSTR("mode"), 0, false), kBQRunLoopRunFinished);
    for (const Value* value : {&endpoint, &name, &parameters, &property})
      EXPECT_EQ(BQGetRetainCount(*value), 1) << text(value->get());
  }
}

TEST(Handles, ParametersAndPropertiesReadBack) {
  Value handle = makeInvocation(kVXXMLRPCProtocol);
  VXMethodInvocationRef invocation = invocationOf(handle);
  const std::pair<const char*, const char*> rows[] = {
      {"{b: 1, a: 2} -", "{b: 1, a: 2} ['b', 'a']"},
      {"{b: 1} ['a', 'missing']", "{b: 1} ['a', 'missing']"},
      {"{} -", "{} []"},
      {"- ['a']", "- ['a']"},
      {"- -", "- -"},
  };
  for (const auto& [set, expected] : rows) {
    std::vector<Value> values = valuesOf(set);
    VXMethodInvocationSetParameters(invocation, values[0], values[1]);
    const BQArray* order = reinterpret_cast<const BQArray*>(kBQNull);
    Value copy = Value::adopt(VXMethodInvocationCopyParameters(invocation, &order));
    if (values[0].get() != nullptr)
      BQDictionarySetValue(values[0].as<BQDictionary>(), BQSTR("later"), kBQNull);
    EXPECT_EQ(notation(copy.get()) + " " + notation(Value::adopt(order).get()), expected);
  }
  for (const char* value : {"'first'", "'second'", "-"}) {
    Value object = valuesOf(value)[0], key = Value::adopt(BQStringCreateMutableCopy(BQSTR("key")));
    VXMethodInvocationSetProperty(invocation, key, object.get());
    EXPECT_EQ(BQGetRetainCount(object), object.get() != nullptr ? 2 : 0);
    BQStringAppend(key.as<BQString>(), BQSTR(" changed"));
    EXPECT_EQ(notation(Value::adopt(VXMethodInvocationCopyProperty(invocation, BQSTR("key"))).get()), value);
  }
}

/* The property list that an invocation is saved as. */
std::string saved(const Value& invocation) {
  Value data = Value::adopt(VXMethodInvocationCopySerialization(invocationOf(invocation)));
  return notation(Value::adopt(BQPropertyListCreateFromXMLData(data, nullptr)).get());
}

TEST(SavedCall, HasWhatIsSetAndOfTheRightKind) {
  const std::pair<const char*, const char*> rows[] = {
      {"[]", "-"},
      {"{ProtocolType: 'xml-rpc'}", "-"},
      {"{ProtocolType: true, MethodName: 'm'}", "-"},
      {"{ProtocolType: 'SOAP-2001', MethodName: [], ServiceURL: true, ParamOrder: {}, ParamValues: [], "
       "Properties: 'x'}",
       "{ProtocolType: 'SOAP-2001', Properties: {}}"},
      {"{ProtocolType: 'XML-RPC', MethodName: 'm', ServiceURL: 'http://h:1/p%20q?r#s', ParamOrder: ['a'], "
       "ParamValues: {a: [' <&>', 0.1d, @2001-01-01T00:00:12.5, <00ff>]}, Properties: {k: false}}",
       nullptr},
      {"{ProtocolType: 'SOAP-1999', Properties: {}}", nullptr},
  };
  for (const auto& [list, expected] : rows) {
    Value data = Value::adopt(BQPropertyListCreateXMLData(valuesOf(list)[0].get()));
    Value invocation = Value::adopt(VXMethodInvocationCreateFromSerialization(data));
    EXPECT_EQ(saved(invocation), expected != nullptr ? expected : list);
  }
  EXPECT_EQ(VXMethodInvocationCreateFromSerialization(blob("nonsense")), nullptr);
  Value invocation = makeInvocation(kVXXMLRPCProtocol);
  EXPECT_EQ(saved(invocation),
            "{ProtocolType: 'XML-RPC', ServiceURL: 'http://localhost/RPC2', Properties: {}}");
  VXMethodInvocationSetProperty(invocationOf(invocation), kVXHTTPMessage, url("http://h/"));
  EXPECT_EQ(saved(invocation), "-") << "a URL is not a value of property lists";
}

}  // namespace
