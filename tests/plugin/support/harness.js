'use strict';

// Loads the shipped plugin the way Obsidian does (CommonJS, `obsidian` provided by the host),
// with the stand-in module and, where a test asks, replaced Node modules.

const fs = require('fs');
const Module = require('module');
const path = require('path');
const vm = require('vm');

const obsidian = require('./obsidian');

const pluginDir = path.resolve(__dirname, '..', '..', '..', 'resources', 'ObsidianPlugin');

function loadPluginClass(replacements = {}) {
  const file = path.join(pluginDir, 'main.js');
  const wrapper = vm.runInThisContext(Module.wrap(fs.readFileSync(file, 'utf8')), { filename: file });
  const module = { exports: {} };
  const pluginRequire = (name) => {
    if (name === 'obsidian') return obsidian;
    if (Object.prototype.hasOwnProperty.call(replacements, name)) return replacements[name];
    return require(name);
  };
  wrapper.call(module.exports, module.exports, pluginRequire, module, file, pluginDir);
  return module.exports;
}

// A loaded plugin whose active view is `view`.
async function startPlugin(view, replacements) {
  const PluginClass = loadPluginClass(replacements);
  const manifest = JSON.parse(fs.readFileSync(path.join(pluginDir, 'manifest.json'), 'utf8'));
  const plugin = new PluginClass(obsidian.createApp(view), manifest);
  await plugin.onload();
  return plugin;
}

function contentFile(home) {
  return path.join(home, 'Library', 'Application Support', 'Cuebrow', 'cuebrow-content.md');
}

module.exports = { contentFile, loadPluginClass, obsidian, pluginDir, startPlugin };
