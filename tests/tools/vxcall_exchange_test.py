"""What vxcall sends, how often, and over how many connections."""
import json
import re
import socket

from vxcall_case import UNSHOWN, VxcallCase, reply, vxcall

PARAMETER = "      <param>\n          <value>\n            %s\n          </value>\n      </param>\n"
REQUEST = """<?xml version="1.0" encoding="UTF-8"?>
  <methodCall>
    <methodName>examples.add</methodName>
    <params>
%s    </params>
  </methodCall>
""" % "".join(PARAMETER % value for value in ("<i4>1</i4>", "<double>2.5</double>", "<string>a &lt; b</string>"))


class RequestTest(VxcallCase):
    def test_document_is_printed_byte_for_byte_and_not_sent(self):
        run = vxcall("--print-request", "http://127.0.0.1:1/", "examples.add", "a=1", "b=2.5", "string:a < b")
        self.assertEqual((run.returncode, run.stderr, run.stdout.decode()), (0, b"", REQUEST.replace("\n", "\r\n")))

    def test_printed_document_is_the_one_that_is_sent(self):
        arguments = [self.peer.url(), "echo", 'json:{"b":[1,"é"],"a":{}}', "base64:" + "QUJD" * 40, "nil:"]
        printed = vxcall("--print-request", *arguments).stdout.decode()
        # What the library captures has its line ends made the same.
        self.assertIn(printed.replace("\r", "\n"), vxcall("-v", *arguments).stderr.decode())

    def test_has_the_headers_of_the_options(self):
        options = ["-H", "X-One: 1", "-H", "User-Agent:me", "-H", "x-one:  2 "]
        headers = json.loads(self.call(*options, "request"))["headers"]
        self.assertEqual((headers["User-Agent"], headers["X-One"]), ("me", "1, 2"))
        self.assertEqual(headers["Content-Type"], "text/xml")

    def test_goes_where_and_how_the_options_say_which_the_trace_shows(self):
        there = "http://nonexistent.invalid"
        for options, url, line in [
            ([], self.peer.url("/RPC2?a=b"), "POST /RPC2?a=b HTTP/1.1"),
            (["--http", "1.0"], self.peer.url("/?a"), "POST /?a HTTP/1.0"),
            ([], self.peer.url("?a#b"), "POST /?a HTTP/1.1"),
            (["--proxy", self.peer.url("/")], there + "/somewhere", "POST " + there + "/somewhere HTTP/1.1"),
            (["--proxy", self.peer.url("/")], "http://me:secret@nonexistent.invalid", "POST " + there + "/ HTTP/1.1"),
        ]:
            run = vxcall("-v", *options, url, "request")
            self.assertEqual(json.loads(run.stdout)["line"], line)
            self.assertEqual(run.stderr.decode().splitlines()[0], "> " + re.sub(r"\?\S+", "?***", line))
        self.assertEqual(vxcall(self.peer.url("/redirect"), "echo", 7).stdout, b"7\n")

    def test_is_shown_with_its_reply_on_standard_error(self):
        run = vxcall("-v", self.peer.url(), "echo", "string:shown")
        self.assertEqual((run.returncode, run.stdout), (0, b'"shown"\n'))
        trace = run.stderr.decode().replace("\r\n", "\n")
        places = [trace.index(part) for part in ("> POST ", "> User-Agent: ", "<methodName>echo</methodName>",
                                                 "< HTTP/1.1 200 OK\n", "< Content-type: text/xml\n", "<methodResponse>")]
        self.assertEqual(places, sorted(places))
        trace = vxcall("-v", self.peer.url("/status/404"), "echo").stderr.decode()
        self.assertIn("<methodName>echo</methodName>", trace)
        self.assertTrue(trace.splitlines()[-1].startswith("vxcall: http"), trace)

    def test_is_shown_without_its_secrets(self):
        answer = reply("<methodResponse/>").replace(b"\r\n", b"\r\nSet-Cookie: s3cret\r\nLocation: /a?s3cret\r\n"
                                                    b"WWW-Authenticate: x\r\nX-A: \xc2\x9b http://s3cret@h/?s3cret\r\n", 1)
        server = self.raw_server(answer)
        run = vxcall("-v", "-o", "full", "-H", "authorization: Basic s3cret", "-H", "X-Api-Key: s3cret",
                     server.url.replace("//", "//me:s3cret@") + "?s3cret", "m")
        self.assertIn(b"X-Api-Key: s3cret", server.requests[0])
        self.assertNotRegex(run.stderr.decode(), UNSHOWN)
        for line in ("authorization: ***", "X-Api-Key: ***", "Set-Cookie: ***", "Location: /a?***", "WWW-Authenticate: x",
                     r"X-A: \u009b http://***@h/?***"):
            self.assertIn(line + "\n", run.stderr.decode())
        self.assertEqual(json.loads(run.stdout)["/VXDebugOutHeaders"]["X-Api-Key"], "***")

    def test_is_shown_without_a_reply_as_it_was_made(self):
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            for url, arguments, complaint in [("http://127.0.0.1:%d/a?b" % closed.getsockname()[1], [], "cannot reach"),
                                              (self.peer.url("/hang-up"), ["--async"], "the call of"),
                                              (self.peer.url("/silence"), ["-t", 1], "timed out")]:
                run = vxcall("-v", *arguments, url, "examples.add", "a=1", "b=2.5", "string:a < b")
                line, _, rest = run.stderr.decode().partition("\n")
                self.assertEqual((run.returncode, line), (3, "> POST /%s HTTP/1.1" % url.split("/", 3)[3].replace("?b", "?***")))
                self.assertTrue(rest.startswith(REQUEST + "vxcall: " + complaint), rest)


class RepetitionTest(VxcallCase):
    def test_uses_one_connection_and_prints_the_last_result(self):
        for road in ([], ["--async"]):
            before = self.peer.ask("connections")
            # Two more by now: the one of the question before, and this one.
            self.assertEqual(self.call(*road, "--repeat", 20, "connections"), "%d\n" % (before + 1))
