#include <VX/VX.h>
#include <gtest/gtest.h>

#include "api/CountingContext.h"
#include "support/Constants.h"
#include "support/Values.h"

namespace {

using namespace support;

Value makeInvocation(const BQString* protocol, const Value& endpoint = url("http://localhost/RPC2")) {
  return Value::adopt(VXMethodInvocationCreate(endpoint, BQSTR("method"), protocol));
}

VXMethodInvocationRef invocationOf(const Value& handle) {
  return handle.as<OpaqueVXMethodInvocationRef>();
}

TEST(Handles, AreMadeForTheProtocolConstantsThemselves) {
  for (const BQString* protocol : kProtocols) {
    Value invocation = makeInvocation(protocol);
    Value handler = Value::adopt(VXProtocolHandlerCreate(nullptr, protocol));
    EXPECT_EQ(notation(invocation.get()), "OpaqueVXMethodInvocationRef");
    EXPECT_EQ(notation(handler.get()), "OpaqueVXProtocolHandlerRef");
    EXPECT_EQ(BQGetTypeID(invocation), VXMethodInvocationGetTypeID());
    EXPECT_EQ(BQGetTypeID(handler), VXProtocolHandlerGetTypeID());
    Value equal = string(text(protocol));
    EXPECT_EQ(makeInvocation(equal).get(), nullptr) << "an equal string is another object";
    EXPECT_EQ(VXProtocolHandlerCreate(nullptr, equal), nullptr);
    EXPECT_EQ(makeInvocation(protocol, Value()).get(), nullptr) << "no URL";
    EXPECT_NE(Value::adopt(VXMethodInvocationCreate(url("http://localhost/"), nullptr, protocol)).get(),
              nullptr)
        << "the method name is not looked at";
  }
  EXPECT_EQ(makeInvocation(nullptr).get(), nullptr);
  EXPECT_EQ(VXProtocolHandlerCreate(nullptr, nullptr), nullptr);
}

TEST(Handles, DescribeThemselves) {
  Value invocation = makeInvocation(kVXXMLRPCProtocol, url("http://user:s3cret@localhost/RPC2"));
  EXPECT_EQ(text(invocation.get()), "VXMethodInvocation{1} [http://***@localhost/RPC2] [(null)]");
  VXMethodInvocationSetProperty(invocationOf(invocation), BQSTR("MethodName"), BQSTR("set"));
  Value another = invocation;
  EXPECT_FALSE(BQEqual(invocation, makeInvocation(kVXXMLRPCProtocol))) << "compared by identity";
  EXPECT_EQ(text(invocation.get()), "VXMethodInvocation{2} [http://***@localhost/RPC2] [set]");
  Value handler = Value::adopt(VXProtocolHandlerCreate(nullptr, kVXSOAP2001Protocol));
  EXPECT_EQ(text(handler.get()), "OpaqueVXProtocolHandlerRef{1}");
}

TEST(Handles, TheLastReleaseDestroysWhatTheyHold) {
  for (const BQString* protocol : {kVXXMLRPCProtocol, kVXSOAP1999Protocol}) {
    Value endpoint = url("http://localhost/"), name = string("method"), parameters = dictionary({}),
          order = array({}), property = string("value");
    CountingContext callback, writing, reading;
    VXClientContext contexts[] = {callback.context(), writing.context(), reading.context()};
    {
      Value handle = Value::adopt(VXMethodInvocationCreate(endpoint, name, protocol));
      VXMethodInvocationRef invocation = invocationOf(handle);
      VXMethodInvocationSetParameters(invocation, parameters, order);
      VXMethodInvocationSetProperty(invocation, BQSTR("k"), property);
      VXMethodInvocationSetCallBack(invocation, nullptr, &contexts[0]);
      VXMethodInvocationAddSerializationOverride(invocation, BQStringGetTypeID(), nullptr, &contexts[1]);
      VXMethodInvocationAddDeserializationOverride(invocation, nullptr, nullptr, nullptr, &contexts[2]);
      VXMethodInvocationUnscheduleFromRunLoop(invocation, BQRunLoopGetCurrent(),
                                              BQSTR("mode")); /* makes the source */
      Value kept = handle;
      handle = Value();
      EXPECT_EQ(callback.released + writing.released + reading.released, 0) << "still referenced";
      EXPECT_GT(BQGetRetainCount(endpoint), 1);
    }
    for (const CountingContext& counter : {callback, writing, reading}) {
      EXPECT_EQ(counter.retained, 1);
      EXPECT_EQ(counter.released, 1);
    }
    for (const Value& value : {endpoint, name, parameters, order, property}) {
      EXPECT_EQ(BQGetRetainCount(value), 2) << text(value.get()) << ": ours, and the list's";
    }
  }
}

/* Its context uses the handles while they are finalised; a null handle is that of the other kind. */
struct LastUse {
  VXMethodInvocationRef invocation;
  VXProtocolHandlerRef handler;
  int releases = 0;

  VXClientContext context() {
    return {0, this, nullptr, [](void* info) { static_cast<LastUse*>(info)->use(); }, nullptr};
  }
  void use() {
    ++releases;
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
TEST(Handles, MayBeUsedWhileTheyAreFinalised) {
  static const auto runLoop = [](BQTypeRef) { BQRunLoopRunInMode(BQSTR("mode"), 0, false); };
  static const BQRuntimeClass runner = {0,       "Runner", nullptr, nullptr, runLoop,
                                        nullptr, nullptr,  nullptr, nullptr};
  static const BQTypeID runnerID = _BQRuntimeRegisterClass(&runner);
  for (const BQString* protocol : kProtocols) {
    LastUse ofInvocation{VXMethodInvocationCreate(url("http://h/"), nullptr, protocol), nullptr};
    LastUse ofHandler{nullptr, VXProtocolHandlerCreate(nullptr, protocol)};
    VXClientContext contexts[] = {ofInvocation.context(), ofHandler.context()};
    Value order = array({Value::adopt(_BQRuntimeCreateInstance(runnerID, 0))});
    VXMethodInvocationSetParameters(ofInvocation.invocation, nullptr, order);
    order = Value();
    VXMethodInvocationSetCallBack(ofInvocation.invocation, nullptr, &contexts[0]);
    VXMethodInvocationAddDeserializationOverride(ofInvocation.invocation, nullptr, nullptr, nullptr,
                                                 &contexts[0]);
    VXMethodInvocationScheduleWithRunLoop(ofInvocation.invocation, BQRunLoopGetCurrent(), BQSTR("mode"));
    VXProtocolHandlerSetSerializationOverride(ofHandler.handler, 0, nullptr, &contexts[1]);
    VXProtocolHandlerSetDeserializationOverride(ofHandler.handler, nullptr, BQSTR("n"), nullptr,
                                                &contexts[1]);
    BQRelease(ofInvocation.invocation);
    BQRelease(ofHandler.handler);
    EXPECT_EQ(ofInvocation.releases, 2);
    EXPECT_EQ(ofHandler.releases, 2);
    EXPECT_EQ(BQRunLoopRunInMode(BQSTR("mode"), 0, false), kBQRunLoopRunFinished);
  }
}

/* The parameters of an invocation and their order as they read back. */
std::string parametersOf(VXMethodInvocationRef invocation) {
  const BQArray* order = reinterpret_cast<const BQArray*>(kBQNull);
  Value copy = Value::adopt(VXMethodInvocationCopyParameters(invocation, &order));
  return notation(copy.get()) + " " + notation(Value::adopt(order).get());
}

TEST(MethodInvocation, ParametersReadBackWithTheirOrder) {
  Value handle = makeInvocation(kVXXMLRPCProtocol);
  VXMethodInvocationRef invocation = invocationOf(handle);
  Value values = dictionary({{"b", integer(1)}, {"a", integer(2)}});
  Value order = array({string("a"), string("missing")});
  EXPECT_EQ(parametersOf(invocation), "- -") << "never set";
  VXMethodInvocationSetParameters(invocation, values, nullptr);
  EXPECT_EQ(parametersOf(invocation), "{b: 1, a: 2} ['b', 'a']") << "the keys are the order";
  Value copy = Value::adopt(VXMethodInvocationCopyParameters(invocation, nullptr));
  BQDictionarySetValue(values.as<BQDictionary>(), BQSTR("a"), integer(3));
  EXPECT_EQ(notation(copy.get()), "{b: 1, a: 2}") << "a copy";
  VXMethodInvocationSetParameters(invocation, values, order);
  EXPECT_EQ(parametersOf(invocation), "{b: 1, a: 3} ['a', 'missing']") << "the objects given";
  VXMethodInvocationSetParameters(invocation, dictionary({}), nullptr);
  EXPECT_EQ(parametersOf(invocation), "{} []");
  VXMethodInvocationSetParameters(invocation, nullptr, order);
  EXPECT_EQ(parametersOf(invocation), "- ['a', 'missing']");
  VXMethodInvocationSetParameters(invocation, nullptr, nullptr);
  EXPECT_EQ(parametersOf(invocation), "- -");
}

}  // namespace
