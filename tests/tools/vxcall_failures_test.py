"""How vxcall fails: the exit status, and one line that says why."""
import os
import re
import shlex
import socket
import tempfile

from vxcall_case import CONTROLS, ESCAPED, VxcallCase, vxcall

URL = "http://127.0.0.1:1/"
# What the complaint says, and the options, or whole command lines, that it is about.
USAGE = {
    "URL and METHOD are missing": [[]],
    "METHOD is missing": [[URL]],
    "cannot read /no/such/file: No such file": [["--load", "/no/such/file"], ["--ca", "/no/such/file", URL, "m"],
                                                [URL, "m", "file:/no/such/file"], [URL, "m", "json:@/no/such/file"]],
    "cannot trust /dev/zero: not a regular file": [["--ca", "/dev/zero", URL, "m"]],
    "holds no saved call": [["--load", "/dev/null"], ["--load", "/etc/passwd"]],
    "--load takes no URL": [["--load", "f", URL]],
    "--load": [["--load", "f", "-p", "xml-rpc"]],
    "give --proxy to the vxcall that loads it": [["--save", "f", "--proxy", URL, URL, "m"]],
    "--print-request": [["--save", "f", "--print-request", URL, "m"]],
    "--async": [["--save", "f", "--async", URL, "m"]],
    "--verbose": [["--save", "f", "-v", URL, "m"]],
    "--repeat": [["--print-request", "--repeat", "2", URL, "m"]],
    "--output": [["--print-request", "-o", "full", URL, "m"]],
    "no room for null": [["--save", "f", URL, "m", "json:[null]"]],
    "control characters": [["--save", "f", URL, "m", "string:\x01"]],
    "is no whole number from 1": [["--max-reply", "0", URL, "m"], ["--repeat", "0", URL, "m"]],
    "is no whole number from 0": [["-t", text, URL, "m"] for text in ("soon", "-1", "99999999999")],
    "--timeout is given without its SECONDS; vxcall --help": [[URL, "m", "-t"]],
    "--load is given without its FILE; vxcall --help": [["--load"]],
    "--async takes no value; vxcall --help": [["--async=foo", URL, "m"]],
    "--version takes no value; vxcall --help": [["--version=foo"]],
    "--repeat is given more than once; vxcall --help": [["--repeat", "2", "--repeat", "3", URL, "m"]],
    "not a URL of http or https": [["localhost:80", "m"], ["ftp://host/", "m"], ["/RPC2", "m"], ["http://a b/", "m"],
                                   ["--proxy", "host", URL, "m"]],
    "the URL http:// names no host": [["http://", "m"]],
    "there is no option --bogus; vxcall --help": [["--bogus", URL, "m"]],
    "is written string:-x)": [[URL, "m", "-x"]],
    "no option --tiemout; did you mean --timeout?\n": [["--tiemout", "5", URL, "m"]],
    "no option --vers; did you mean --version?\n": [["--vers"]],
    "no option --ver; did you mean --verbose or --version?\n": [["--ver=1", URL, "m"]],
    "no option --prot; did you mean --protocol?\n": [["--prot", "xml-rpc", URL, "m"]],
    "no option -l; vxcall --help": [[URL, "m", "-l"]],
    "'a = b: 1 required' is none of": [["-p", "a = b: 1 required", URL, "m"]],
    "no option --soapheader; did you mean --soap-header?\n": [["--soapheader=<a/>", URL, "m"]],
    "--protocol: 'xmlrpc' is none of xml-rpc, soap-1999, soap-2001; did you mean xml-rpc?\n":
        [["-p", "xmlrpc", URL, "m"]],
    "--style: 'pretty' is none of rpc, doc; vxcall --help": [["--style", "pretty", URL, "m"]],
    "'JSN' is none of json, plist, full; did you mean json?\n": [["-o", "JSN", URL, "m"]],
    "--http: '2' is none of 1.0, 1.1": [["--http", "2", URL, "m"]],
    "NAME: VALUE": [["-H", header, URL, "m"] for header in ("Bearer s3cret", ": x", "A B: x")],
    "'ftp://***@host/?***' is not a URL": [["ftp://me:s3cret@host/?s3cret", "m"]],
    "'***@host/RPC2' is not a URL": [["me:s3cret//s3cret@host/RPC2", "m"], ["--proxy", "me:s3cret@host/RPC2", URL, "m"]],
    "the URL http:/?*** names no host": [["http:/?s3cret", "m"]],
    "'http://***@h' is no": [["-t", "http://me:s3cret@h", "m"], ["-p", "http://me:s3cret@h", "m"]],
    "'http://***@h' is not an int": [[URL, "m", "int:http://me:s3cret@h"]],
    "cannot read http://***@h: ": [["--load", "http://me:s3cret@h"]],
    "no option --prxy; did you mean --proxy?\n": [["--prxy=http://me:s3cret@host/", URL, "m"]],
    "no option -u; vxcall --help": [["-ume:s3cret", URL, "m"]],
    "cannot read /\\u001b[2J" + ESCAPED: [["--load", "/\x1b[2J" + CONTROLS]],
    r"'5\x9b2J\xc1\x9b\xed\xa0\x80' is not an int": [[URL, "m", b"int:5\x9b2J\xc1\x9b\xed\xa0\x80"]],
    "line break": [["-H", "A: x\r\nB: y", URL, "m"]],
    "UTF-8": [[URL, "m", b"\xff"], [URL, b"\xff"]],
}
# The same for parameters.
PARAMETERS = {
    "'abc' is not an int": [["int:abc"]],
    "is not an int": [["int:"], ["int:+-5"], ["int:5.0"]],
    "32 bits": [["2147483648"], ["int:-2147483649"]],
    "99999999999999999999 does not fit": [["99999999999999999999"]],
    "9223372036854775808 does not fit": [["json:[9223372036854775808]"]],
    "is not a double": [["double:x"], ["double:"], ["double:+-1"]],
    "does not fit a double": [["1e999"], ["json:[1e999]"]],
    "'maybe' is not a bool": [["bool:maybe"]],
    "is not a date": [["date:" + text] for text in ("2005-02-29", "2005-13-01", "2005-0201", "2005-02-28T24:00:00",
                                                    "2005-02-28T13:45:09+0100", "2005-02-28T13:45:09.",
                                                    "2005-02-28T13:45", "2005-02-28 ", "2005", "")],
    "is not base64": [["base64:" + text] for text in ("AAA", "A===", "AB==", "AA==AA==", "*")],
    "nothing may follow nil:": [["nil:x"]],
    "'{\"a\":1,}' is not JSON at column 8: unexpected '}'; expected string literal\n": [['json:{"a":1,}']],
    "'[\"\u00e9\", tru' is not JSON at column 10: invalid literal; expected a value\n": [['x=json:["\u00e9", tru']],
    "'[1, x' is not JSON at line 2, column 1: invalid literal; expected a value\n": [["json:[1,\nx"]],
    "'' is not JSON at column 1: unexpected end of input; expected '[', '{', or a literal\n": [["json:"]],
    "'" + "[" * 40 + "...' is not JSON at column 60001: unexpected end of input": [["json:" + "[" * 60000]],
    "nested deeper than 512": [["json:" + "[" * depth + "]" * depth] for depth in (600, 60000)],
    "directory": [["file:/"]],
    "/etc/passwd is not JSON at line 1, column ": [["json:@/etc/passwd"]],
    "/dev/null is not JSON at column 1: unexpected end of input": [["json:@/dev/null"]],
    "standard input, '-', can be read once": [["file:-", "json:@-"]],
    "two parameters named a": [["a=1", "a=2"]],
    "two parameters named p1": [["1", "p1=2"]],
}


class UsageTest(VxcallCase):
    def test_is_refused_with_a_line_that_names_the_mistake(self):
        rows = [(fragment, row) for fragment, rows in USAGE.items() for row in rows]
        rows += [(fragment, [URL, "m", *row]) for fragment, rows in PARAMETERS.items() for row in rows]
        for fragment, arguments in rows:
            with self.subTest([argument[:60] for argument in arguments]):
                self.assert_complaint(vxcall(*arguments), 2, fragment)

    def test_what_may_be_meant_otherwise_is_sent_with_a_note(self):
        string = "{} is sent as the string '{}'; did you mean {}? (string: in front of it leaves this note out)"
        soap = "{} has no effect in XML-RPC; did you mean --protocol soap-2001?"
        for arguments, *notes in [
            (["a={\"x\":1}"], string.format("a", '{"x":1}', 'json:{"x":1}')),
            (["1", "[1,2]"], string.format("p2", "[1,2]", "json:[1,2]")),
            (["[" + "1," * 30 + "1]"], string.format("p1", "[" + "1," * 19 + "1...", "json:[" + "1," * 19 + "1...")),
            (["a=jason:{}", "b=Int:5"], string.format("a", "jason:{}", "json:{}"), string.format("b", "Int:5", "int:5")),
            (["boolen:1"], string.format("p1", "boolen:1", "bool:1")),
            (["jsno:1"], string.format("p1", "jsno:1", "json:1")),
            (["FLOAT:2.5", "i4:5", "flot:1", "Str:x", "dateTime.ISO8601:2005-02-28", "null:", "dict:{}", "intger:5"],
             *[string.format(name, was, meant) for name, was, meant in [
                 ("p1", "FLOAT:2.5", "double:2.5"), ("p2", "i4:5", "int:5"), ("p3", "flot:1", "double:1"),
                 ("p4", "Str:x", "string:x"), ("p5", "dateTime.ISO8601:2005-02-28", "date:2005-02-28"),
                 ("p6", "null:", "nil:"), ("p7", "dict:{}", "json:{}"), ("p8", "intger:5", "int:5")]]),
            (["text: x", "object://x", "lost:1", "sort:1", "port:1", "floor:1", "test:1", "nine:", "map", "list", "i5:1"],),
            (["http://h/", "fil://x", "data:,x", "sting: x", "time:5", "[x]", "{", "string:[1]", "json:[1]", "jso", ":1"],),
            (["-n", "u", "--style", "rpc", "--result", "r", "--soap-header", "<a/>"],
             *map(soap.format, ("--namespace", "--style", "--result", "--soap-header"))),
            (["-p", "soap-1999", "--style", "doc", "-n", "u", "--result", "r"],
             "--style doc has no effect in soap-1999, which has the form rpc alone"),
            (["-p", "soap-2001", "--style", "doc", "-n", "u", "--result", "r", "--soap-header", "<a/>"],),
        ]:
            with self.subTest(arguments):
                run = vxcall("--print-request", URL, "m", *arguments)
                self.assertEqual((run.returncode, run.stderr.decode().splitlines()),
                                 (0, ["vxcall: note: " + note for note in notes]))
                self.assertIn(b"</", run.stdout)

    def test_what_is_lost_on_the_way_is_told_in_a_note(self):
        digits = "{}: {} is sent as {}, with the {} digits that doubles have in {}; a string keeps all"
        null = ", since XML-RPC has no null; leave it out, or send <nil/> by an override in a program"
        number, structure = "3.14159265358979", 'j=json:{"a":null,"b c":[null,3.14159265358979,[2.5]],"d":{"e":1234567.5}}'
        path = os.path.join(self.folder(), "saved")
        self.assertEqual(vxcall("--save", path, URL, "m", "x=" + number, "nil:").stderr, b"")
        for protocol, arguments, *notes in [
            ("xml-rpc", [number], digits.format("p1", number, "3.14159", "six", "XML-RPC")),
            ("soap-2001", [number], digits.format("p1", number, "3.1415927", "eight", "SOAP")),
            ("soap-1999", ["1234567.0", "123456789.0"], digits.format("p2", "123456789", "1.2345679e+08", "eight", "SOAP")),
            ("xml-rpc", ["123456.0", "-1e-7", "1e300", "0.1", "-0.0", "2147483647", "string:" + number, "1234567"]),
            ("xml-rpc", ["nil:", "double:-inf", structure, "json:null", "double:nan"],
             digits.format('j["b c"][1]', number, "3.14159", "six", "XML-RPC") + " (and 1 more)",
             "p2 is sent as -inf, which is no double of XML-RPC (and 1 more)",
             "p1 has no value and is sent as the int 0" + null + " (and 1 more)",
             "j.a is null and is sent as the string null" + null + " (and 1 more)"),
            ("soap-2001", ["nil:", "double:nan", structure], digits.format('j["b c"][1]', number, "3.1415927", "eight", "SOAP"),
             "p2 is sent as nan, where XML Schema has NaN"),
            ("soap-1999", ["double:inf"], "p1 is sent as inf, where XML Schema has INF"),
            ("soap-1999", ["double:-inf"], "p1 is sent as -inf, where XML Schema has -INF"),
            (None, ["--load", path], digits.format("x", number, "3.14159", "six", "XML-RPC"),
             "p2 has no value and is sent as the int 0" + null),
        ]:
            with self.subTest(protocol, arguments=arguments):
                run = vxcall("--print-request", *(["-p", protocol, URL, "m"] if protocol else []), *arguments)
                self.assertEqual((run.returncode, run.stderr.decode().splitlines()),
                                 (0, ["vxcall: note: " + note for note in notes]))
                # The notes tell the truth: what is named as sent stands in the document.
                for note in notes:
                    self.assertIn(">" + re.search(r"is sent as (?:the \w+ )?([^\s,]+)", note)[1] + "<", run.stdout.decode())

    def test_help_and_version_go_to_standard_output(self):
        run = vxcall("--version")
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertRegex(run.stdout.decode(), r"\Avxcall \d+\.\d+\.\d+\n\Z")
        run = vxcall("--help")
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        lines = run.stdout.decode().splitlines()
        self.assertTrue(len(lines) <= 45 and max(map(len, lines)) <= 80, lines)
        examples = re.findall(r"^  vxcall (.*http.*?)(?: \|.*)?$", "\n".join(lines), re.MULTILINE)
        self.assertGreaterEqual(len(examples), 3)
        for example in examples:
            arguments = [argument for argument in shlex.split(example) if argument not in ("--save", "add.call")]
            self.assertEqual(vxcall("--print-request", *arguments).returncode, 0, example)


class FaultTest(VxcallCase):
    def test_of_the_server_is_its_code_and_text_on_one_line(self):
        for path, call, line in [
            ("/RPC2", ["fault", 4, "Too many parameters."], "fault 4: Too many parameters.\n"),
            ("/RPC2", ["fault", -1, "string:"], "fault -1\n"),
            ("/RPC2", ["fault", 0, "é <b>"], "fault 0: é <b>\n"),
            ("/lines-in-fault", ["m"], "fault 7: one two\\u007fthree\n"),
            # Who imitates the transport is a server all the same.
            ("/fault-like-transport", ["m"], "fault -65794"),
        ]:
            self.assert_complaint(vxcall(self.peer.url(path), *call), 1, line)

    def test_ends_a_repetition(self):
        before = self.peer.ask("connections")
        self.assert_complaint(vxcall("--repeat", 5, self.peer.url(), "fault", 3, "no"), 1, "fault 3: no")
        self.assertEqual(self.peer.ask("connections"), before + 2)


class TransportFailureTest(VxcallCase):
    def test_of_the_reply_says_what_is_wrong_with_it(self):
        for path, fragments in [
            ("/status/404", ["status HTTP/1.1 404 Not Found"]),
            ("/image", ["did not return a 'text/xml' response"]),
            ("/garbage", ["the reply of", "is not usable: mismatched tag"]),
            ("/other-document", ["methodResponse"]),
            ("/hang-up", ["closed the connection without sending anything"]),
            ("/short", ["the connection ended before the whole reply had arrived"]),
            ("/not-http", ["not HTTP"]),
        ]:
            for road in ([], ["--async"]):
                with self.subTest(path, road=road):
                    url = self.peer.url(path)
                    self.assert_complaint(vxcall(*road, url, "echo", 1), 3, url, *fragments)

    def test_of_the_way_says_where_it_ended(self):
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            refused = "http://127.0.0.1:%d/RPC2" % closed.getsockname()[1]
            silent, redirected, unknown = self.peer.url("/silence"), self.peer.url("/redirect"), "http://nonexistent.invalid/"
            for arguments, *fragments in [
                ([refused, "m"], "cannot reach " + refused + ": the connection was refused"),
                ([refused.replace("//", "//me:s3cret@") + "?s3cret", "m"], "cannot reach " + refused.replace("//", "//***@") + "?***: "),
                ([unknown, "m"], "cannot reach " + unknown, "name"),
                (["--proxy", "http://me:s3cret@nonexistent.invalid:1/", self.peer.url(), "m"],
                 "cannot reach the proxy http://***@nonexistent.invalid:1/: ", "name"),
                (["-t", 1, silent + "?s3cret", "m"], "timed out: " + silent + "?*** did not answer within 1 second"),
                (["--no-redirect", redirected, "echo", 7], "307 Temporary Redirect"),
            ]:
                self.assert_complaint(vxcall(*arguments), 3, *fragments)

    def test_certificate_that_nobody_vouches_for(self):
        peer, certificate = self.tls_peer()
        for options in ([], ["--ca", "/etc/hostname"]):
            self.assert_complaint(vxcall(*options, peer.url(), "echo", 1), 3, "no secure connection to " + peer.url(),
                                  "certificate could not be verified; --ca FILE")
        self.assertEqual(vxcall("--ca", certificate, peer.url(), "echo", 1).stdout, b"1\n")

    def test_reply_beyond_the_limit(self):
        server = self.raw_server()
        size = len(server.answer.partition(b"\r\n\r\n")[2])
        self.assertEqual(vxcall("--max-reply", size, server.url, "m").stdout, b"7\n")
        self.assert_complaint(vxcall("--max-reply", size - 1, server.url, "m"), 3, "larger than the limit; --max-reply")

    def test_server_that_hangs_up_while_a_large_request_goes_out(self):
        tls_peer, certificate = self.tls_peer()
        with tempfile.NamedTemporaryFile() as file:
            file.truncate(20000000)
            for peer in (self.peer, tls_peer):
                run = vxcall("--ca", certificate, peer.url("/hang-up-early"), "echo", "file:" + file.name)
                self.assert_complaint(run, 3, peer.url("/hang-up-early"))
