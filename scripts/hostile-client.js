// A client of Cuebrow's command channel that gets it wrong on purpose, for the end-to-end test
// and the benchmark of the channel. Prints "connected" once it has connected, then the answer it
// got (for "flood": how many of its thousand connections were refused as too many, and how many
// as silent).
//
// node hostile-client.js SOCKET silent|slow|bigline|bigload|garbage|flood|load8m
const net = require("net");
const [socket, kind] = process.argv.slice(2);
const connect = () => net.createConnection(socket);
const answerOf = (c) => new Promise((done) => {
  let text = "";
  c.on("data", (d) => { text += d; });
  c.on("error", () => {});
  c.on("close", () => done(text));
});
(async () => {
  if (kind === "flood") {
    // A thousand at once, none of them saying anything.
    const all = [];
    for (let i = 0; i < 1000; i++) {
      const c = connect();
      all.push(answerOf(c));
    }
    process.stdout.write("connected\n");
    const answers = await Promise.all(all);
    const busy = answers.filter((a) => a.includes("too many connections")).length;
    const silent = answers.filter((a) => a.includes("did not come within")).length;
    process.stdout.write(`busy ${busy} silent ${silent}\n`);
    return;
  }
  const c = connect();
  const answer = answerOf(c);
  c.on("connect", () => {
    process.stdout.write("connected\n");
    if (kind === "bigline") c.write(Buffer.alloc(6 * 1024 * 1024, "x"));
    if (kind === "bigload") c.write("cuebrow/1 load " + "QUFB".repeat(3 * 1024 * 1024) + "\n");
    if (kind === "garbage") c.write(require("crypto").randomBytes(4096));
    if (kind === "slow") c.write("cuebrow/1 sta");
    // The largest script a load takes, well formed: what a real client may send.
    if (kind === "load8m") {
      const text = "Speak slowly, look at the lens.\n\n".repeat(254000);
      c.write("cuebrow/1 load " + Buffer.from(text).toString("base64") + "\n");
    }
  });
  process.stdout.write((await answer).trim() + "\n");
})();
