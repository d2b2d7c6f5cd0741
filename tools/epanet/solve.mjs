// Solves the steady state of an INP file with the EPANET engine and prints, one line
// each, "NODE id head pressure" and "LINK id flow status", in the INP file's units.
// Usage: node solve.mjs FILE.INP   (status 0 when solved, 1 otherwise)
import { Project, Workspace, CountType, NodeProperty, LinkProperty } from "epanet-js";
import fs from "fs";

const file = process.argv[2];
if (!file) {
  console.error("usage: node solve.mjs FILE.INP");
  process.exit(1);
}
try {
  const ws = new Workspace();
  await ws.loadModule();
  const model = new Project(ws);
  ws.writeFile("net.inp", fs.readFileSync(file));
  model.open("net.inp", "net.rpt", "");
  model.solveH();
  const nodes = model.getCount(CountType.NodeCount);
  for (let i = 1; i <= nodes; ++i) {
    const head = model.getNodeValue(i, NodeProperty.Head);
    const pressure = model.getNodeValue(i, NodeProperty.Pressure);
    console.log(`NODE ${model.getNodeId(i)} ${head.toPrecision(10)} ${pressure.toPrecision(10)}`);
  }
  const links = model.getCount(CountType.LinkCount);
  for (let i = 1; i <= links; ++i) {
    const flow = model.getLinkValue(i, LinkProperty.Flow);
    const status = model.getLinkValue(i, LinkProperty.Status);
    console.log(`LINK ${model.getLinkId(i)} ${flow.toPrecision(10)} ${status}`);
  }
  model.close();
} catch (error) {
  console.error(`EPANET could not solve ${file}: ${error.message ?? error}`);
  process.exit(1);
}
